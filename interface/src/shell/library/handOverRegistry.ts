/// One per app shell: the hand-over of each open desk page, so any flow can commit that page's
/// words before it acts, and wait for a page the flow sent away to finish leaving.

import type { HandOver } from "./ports";

export const DEPARTURE_TIMEOUT_MS = 3_000;

export interface RegistryTimers {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const pageTimers: RegistryTimers = {
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof globalThis.setTimeout>),
};

type Waiter = (completion: Promise<unknown>) => void;

export class HandOverRegistry {
  readonly #entries = new Map<string, { handOver: HandOver }>();
  readonly #waiters = new Map<string, Waiter[]>();
  readonly #timers: RegistryTimers;

  constructor(timers: RegistryTimers = pageTimers) {
    this.#timers = timers;
  }

  /// Registers the page that has `localId` open, replacing any earlier one. The page calls the
  /// returned function when it goes, with its final commit, so waiters know when its words are in.
  register(localId: string, handOver: HandOver): (completion?: Promise<unknown>) => void {
    const entry = { handOver };
    this.#entries.set(localId, entry);
    return (completion = Promise.resolve()) => {
      // A page that was replaced must not take its successor's entry away.
      if (this.#entries.get(localId) !== entry) return;
      this.#entries.delete(localId);
      const waiters = this.#waiters.get(localId) ?? [];
      this.#waiters.delete(localId);
      for (const waiter of waiters) waiter(completion);
    };
  }

  get(localId: string): HandOver | null {
    return this.#entries.get(localId)?.handOver ?? null;
  }

  /// Completes once the page of `localId` has unregistered and its final commit has settled,
  /// or after `timeoutMs`; at once when no page has it open. Never fails.
  departed(localId: string, timeoutMs: number = DEPARTURE_TIMEOUT_MS): Promise<void> {
    if (!this.#entries.has(localId)) return Promise.resolve();
    return new Promise<void>((resolve) => {
      let done = false;
      const finish = () => {
        if (done) return;
        done = true;
        this.#timers.clearTimeout(timer);
        const waiters = this.#waiters.get(localId);
        if (waiters) {
          const rest = waiters.filter((entry) => entry !== waiter);
          if (rest.length > 0) this.#waiters.set(localId, rest);
          else this.#waiters.delete(localId);
        }
        resolve();
      };
      const waiter: Waiter = (completion) => {
        completion.then(finish, finish);
      };
      const timer = this.#timers.setTimeout(finish, timeoutMs);
      this.#waiters.set(localId, [...(this.#waiters.get(localId) ?? []), waiter]);
    });
  }
}
