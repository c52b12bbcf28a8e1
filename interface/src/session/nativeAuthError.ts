/// The failure of a browser sign-in hand-over request.

export type NativeAuthErrorCode =
  | "invalid_request"
  | "unauthorized"
  | "rate_limited"
  | "server_error"
  | "handoff_expired"
  | "not_available"
  | "network"
  | "timeout"
  | "unknown";

export class NativeAuthError extends Error {
  readonly code: NativeAuthErrorCode;
  readonly status: number | null;
  readonly serverMessage: string | null;

  constructor(code: NativeAuthErrorCode, status: number | null = null, serverMessage: string | null = null) {
    super(`native auth: ${code}`);
    this.name = "NativeAuthError";
    this.code = code;
    this.status = status;
    this.serverMessage = serverMessage;
  }
}
