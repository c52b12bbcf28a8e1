/// The one error type of every failed desk call, and the coarse kind telemetry reports for it.

/// Codes that a caller may retry; any HTTP status of 500 or more is retryable as well.
export const RETRYABLE_CODES: readonly string[] = ["network", "timeout", "rate_limited", "retry_later", "server_error"];

export interface DeskApiErrorDetails {
  status?: number | null;
  retryAfterMs?: number | null;
  reason?: string | null;
  projectId?: number | null;
  field?: string | null;
  rev?: number | null;
  line?: number | null;
}

export class DeskApiError extends Error {
  readonly code: string;
  readonly status: number | null;
  readonly retryable: boolean;
  readonly retryAfterMs: number | null;
  readonly reason: string | null;
  readonly projectId: number | null;
  readonly field: string | null;
  readonly rev: number | null;
  readonly line: number | null;

  constructor(code: string, details: DeskApiErrorDetails = {}) {
    super(code);
    this.name = "DeskApiError";
    this.code = code;
    this.status = details.status ?? null;
    this.retryable = RETRYABLE_CODES.includes(code) || (this.status !== null && this.status >= 500);
    this.retryAfterMs = details.retryAfterMs ?? null;
    this.reason = details.reason ?? null;
    this.projectId = details.projectId ?? null;
    this.field = details.field ?? null;
    this.rev = details.rev ?? null;
    this.line = details.line ?? null;
  }
}

export type ErrorKindWord = "network" | "timeout" | "unauthorized" | "http_4xx" | "http_5xx" | "unknown";

/// Maps a `DeskApiError` to the coarse failure kind reported by telemetry.
export function errorKindOf(error: DeskApiError): ErrorKindWord {
  if (error.code === "network" || error.code === "timeout" || error.code === "unauthorized") return error.code;
  if (error.status !== null && error.status >= 500) return "http_5xx";
  if (error.status !== null && error.status >= 400) return "http_4xx";
  return "unknown";
}
