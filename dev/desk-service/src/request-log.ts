/// The record of desk requests that tests read back: what was asked and how it was answered.
/// Secrets never enter it: passwords and PKCE verifiers are masked, and headers (which carry the
/// bearer token) are not kept at all.

export interface LogEntry {
  readonly at: number;
  readonly method: string;
  readonly path: string;
  readonly query: Readonly<Record<string, string>>;
  readonly body: unknown;
  /// The `x-lumeno-client` header as sent, so tests can check that every call names its client.
  readonly client: string | null;
  /// The status sent, or null when the reply never went out (dropped or stalled).
  status: number | null;
  /// The scripted fault the request received, if any.
  fault: string | null;
}

const SECRET_KEYS = new Set(["password", "verifier"]);
const MASK = "***";
/// Keeps a long-running stand-in from growing without bound; tests read far fewer.
const LOG_LIMIT = 5000;

export function maskSecrets(body: unknown): unknown {
  if (Array.isArray(body)) return body.map(maskSecrets);
  if (body === null || typeof body !== "object") return body;
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(body)) {
    out[key] = SECRET_KEYS.has(key) ? MASK : maskSecrets(value);
  }
  return out;
}

export class RequestLog {
  #entries: LogEntry[] = [];

  add(entry: Omit<LogEntry, "body"> & { body: unknown }): LogEntry {
    const kept: LogEntry = { ...entry, body: maskSecrets(entry.body) };
    this.#entries.push(kept);
    if (this.#entries.length > LOG_LIMIT) this.#entries.splice(0, this.#entries.length - LOG_LIMIT);
    return kept;
  }

  entries(): readonly LogEntry[] {
    return this.#entries.map((e) => ({ ...e }));
  }

  clear(): void {
    this.#entries = [];
  }
}
