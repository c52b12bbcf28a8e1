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
  /// A release build never raises here, whatever the event holds.
  record(event: unknown): void {
    const verdict = judge(event);
    if (verdict.kind === "forbidden") {
      if (this.#isDev) {
        throw new Error(`telemetry: event ${eventName(event)} carries a forbidden key — see TELEMETRY_FORBIDDEN_KEYS`);
      }
      return;
    }
    if (verdict.kind === "invalid") {
      if (this.#isDev) throw new Error(`telemetry: event ${eventName(event)} failed contract validation`);
      return;
    }
    this.#accepted.push(verdict.event);
    if (this.#accepted.length > TELEMETRY_BUFFER_LIMIT) {
      this.#accepted.splice(0, this.#accepted.length - TELEMETRY_BUFFER_LIMIT);
    }
    if (this.#isDev) this.#log("[telemetry]", verdict.event);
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

type Verdict = { kind: "kept"; event: TelemetryEvent } | { kind: "forbidden" } | { kind: "invalid" };

function judge(event: unknown): Verdict {
  try {
    if (hasForbiddenKey(event)) return { kind: "forbidden" };
    const parsed = TelemetryEvent.safeParse(event);
    return parsed.success ? { kind: "kept", event: parsed.data } : { kind: "invalid" };
  } catch {
    // A getter that throws or a proxy that refuses to be read: an event nobody can read fails
    // its record like any other, so the operation being reported goes on undisturbed.
    return { kind: "invalid" };
  }
}

/// The event's `event` member as quoted text for a development error; "null" when it cannot
/// be read or written as JSON.
function eventName(event: unknown): string {
  let name: unknown = null;
  try {
    if (typeof event === "object" && event !== null) name = (event as { event?: unknown }).event ?? null;
  } catch {
    // The member's getter threw; the error names no event.
    name = null;
  }
  return typeof name === "string" || typeof name === "number" || typeof name === "boolean" ? JSON.stringify(name) : "null";
}

/// The current time as the `ts` of an event: ISO-8601 UTC with milliseconds and "Z".
export function nowIso(now: number = Date.now()): string {
  return new Date(now).toISOString();
}
