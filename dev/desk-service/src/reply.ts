/// What a route hands back to the server loop: a JSON record, raw bytes, or an event stream.
/// Routes never touch the socket; the loop writes replies and applies scripted faults.

export type HeaderMap = Record<string, string>;

export interface JsonReply {
  readonly kind: "json";
  readonly status: number;
  readonly body: unknown;
  readonly headers?: HeaderMap;
}

export interface BytesReply {
  readonly kind: "bytes";
  readonly status: number;
  readonly body: Buffer;
  readonly headers: HeaderMap;
}

export interface StreamEvent {
  readonly event: string;
  readonly data: unknown;
}

export interface StreamReply {
  readonly kind: "stream";
  readonly status: number;
  readonly events: readonly StreamEvent[];
  /// Called once writing ends, whether every event went out or the connection was lost.
  readonly onEnd?: () => void;
}

export type Reply = JsonReply | BytesReply | StreamReply;

export function json(status: number, body: unknown, headers?: HeaderMap): JsonReply {
  return headers === undefined ? { kind: "json", status, body } : { kind: "json", status, body, headers };
}

/// Details an error envelope may carry beside its code and message.
export interface EnvelopeDetails {
  reason?: string;
  projectId?: number;
  rev?: number;
  field?: string;
  line?: number;
}

/// A refused request. Thrown by routes and turned into the error envelope by the loop, so every
/// refusal carries one, whatever the route.
export class Refusal extends Error {
  readonly status: number;
  readonly code: string;
  readonly details: EnvelopeDetails;
  readonly headers: HeaderMap;

  constructor(status: number, code: string, message: string, details: EnvelopeDetails = {}, headers: HeaderMap = {}) {
    super(message);
    this.name = "Refusal";
    this.status = status;
    this.code = code;
    this.details = details;
    this.headers = headers;
  }
}

export function envelope(code: string, message: string, details: EnvelopeDetails = {}): unknown {
  return { error: { code, message, ...details } };
}

export const notFound = (what: string): Refusal => new Refusal(404, "not_found", `${what} not found`);

export const invalid = (message: string, details: EnvelopeDetails = {}): Refusal =>
  new Refusal(400, "invalid_request", message, details);
