/// The one process-wide telemetry buffer. Events are validated and kept in memory only:
/// nothing is transmitted, and reporting never disturbs the operation being reported.

import {
  hasForbiddenKey,
  TELEMETRY_BATCH_MAX,
  TelemetryBatch,
  TelemetryEvent,
  type TelemetryContext,
} from "./telemetryContract";

export const TELEMETRY_BUFFER_LIMIT = 500;

export interface TelemetryBufferOptions {
  context: TelemetryContext;
  /// Development builds raise on a bad event and echo accepted ones to the console.
  isDev: boolean;
  log?: (marker: string, event: TelemetryEvent) => void;
}

export class TelemetryBuffer {
  #context: TelemetryContext;
  #accepted: TelemetryEvent[] = [];
  readonly #isDev: boolean;
  readonly #log: (marker: string, event: TelemetryEvent) => void;

  constructor(options: TelemetryBufferOptions) {
    this.#context = { ...options.context };
    this.#isDev = options.isDev;
    this.#log = options.log ?? ((marker, event) => console.debug(marker, event));
  }

  get accepted(): readonly TelemetryEvent[] {
    return this.#accepted;
  }

  get context(): TelemetryContext {
    return { ...this.#context };
  }

  /// Adds the event when it carries no forbidden key and passes its record; drops it otherwise.
  record(event: unknown): void {
    const name = JSON.stringify(
      typeof event === "object" && event !== null ? ((event as { event?: unknown }).event ?? null) : null,
    );
    if (hasForbiddenKey(event)) {
      if (this.#isDev) {
        throw new Error(`telemetry: event ${name} carries a forbidden key — see TELEMETRY_FORBIDDEN_KEYS`);
      }
      return;
    }
    const parsed = TelemetryEvent.safeParse(event);
    if (!parsed.success) {
      if (this.#isDev) throw new Error(`telemetry: event ${name} failed contract validation`);
      return;
    }
    this.#accepted.push(parsed.data);
    if (this.#accepted.length > TELEMETRY_BUFFER_LIMIT) {
      this.#accepted.splice(0, this.#accepted.length - TELEMETRY_BUFFER_LIMIT);
    }
    if (this.#isDev) this.#log("[telemetry]", parsed.data);
  }

  setSignedIn(signedIn: boolean): void {
    this.#context = { ...this.#context, signedIn };
  }

  /// Takes the buffered events out as one batch of the newest 200. Transmits nothing.
  flush(): TelemetryBatch | null {
    if (this.#accepted.length === 0) return null;
    const events = this.#accepted.slice(-TELEMETRY_BATCH_MAX);
    this.#accepted = [];
    const batch = TelemetryBatch.safeParse({ contractVersion: 1, context: this.#context, events });
    if (!batch.success) {
      if (this.#isDev) throw new Error("telemetry: batch failed contract validation");
      return null;
    }
    return batch.data;
  }
}

/// The current time as the `ts` of an event: ISO-8601 UTC with milliseconds and "Z".
export function nowIso(now: number = Date.now()): string {
  return new Date(now).toISOString();
}
