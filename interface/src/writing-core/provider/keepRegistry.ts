/// Which draft was kept as which, and which keeps are still running, so that an edit aimed at
/// a draft that has just been kept can follow its words to the copy.

import type { KeepResult } from "../engine";

export type { KeepResult };

export class KeepRegistry {
  readonly #kept = new Map<string, string>();
  readonly #inFlight = new Map<string, Promise<KeepResult | null>>();

  /// Starts `run` unless a keep of `localId` is already running, in which case both callers
  /// share that one.
  keep(localId: string, run: () => Promise<KeepResult | null>): Promise<KeepResult | null> {
    const running = this.#inFlight.get(localId);
    if (running) return running;
    const started = (async () => {
      try {
        const result = await run();
        if (result) this.#kept.set(localId, result.localId);
        return result;
      } finally {
        this.#inFlight.delete(localId);
      }
    })();
    this.#inFlight.set(localId, started);
    return started;
  }

  isKept(localId: string): boolean {
    return this.#kept.has(localId) || this.#inFlight.has(localId);
  }

  noteKept(from: string, to: string): void {
    this.#kept.set(from, to);
  }

  /// The copy the draft's words went to, waiting for a running keep; null when there is none.
  async routeFor(localId: string): Promise<string | null> {
    const noted = this.#kept.get(localId);
    if (noted !== undefined) return noted;
    const running = this.#inFlight.get(localId);
    if (!running) return null;
    let result: KeepResult | null = null;
    try {
      result = await running;
    } catch {
      // A failed keep moved no words, so there is no copy to follow; its caller sees the failure.
    }
    return result?.localId ?? this.#kept.get(localId) ?? null;
  }
}
