/// The stand-in's fixed settings: where it listens and the demo account the run command opens.
/// The README quotes the demo e-mail and password; keep them here and nowhere else.

export const DEFAULT_PORT = 3022;
export const LOOPBACK_HOST = "127.0.0.1";

/// The port from DESK_SERVICE_PORT: the default when unset or empty, 0 for any free port.
export function portFromEnv(text: string | undefined): number {
  if (text === undefined || text === "") return DEFAULT_PORT;
  if (!/^\d{1,5}$/.test(text) || Number(text) > 65_535) {
    throw new Error(`DESK_SERVICE_PORT must be a port number, got ${JSON.stringify(text)}`);
  }
  return Number(text);
}

/// Whether DESK_SERVICE_CONTROL opens the control surface over HTTP: "1" opens it; unset, empty
/// or "0" keeps it closed, as the run command wants unless a journey asks for it.
export function httpControlFromEnv(text: string | undefined): boolean {
  if (text === undefined || text === "" || text === "0") return false;
  if (text === "1") return true;
  throw new Error(`DESK_SERVICE_CONTROL must be 1 or 0, got ${JSON.stringify(text)}`);
}

/// The descriptor named by DESK_SERVICE_READY_FD, on which the stand-in says it listens; null
/// when unset.
export function readyFdFromEnv(text: string | undefined): number | null {
  if (text === undefined || text === "") return null;
  if (!/^\d{1,4}$/.test(text) || Number(text) < 3) {
    throw new Error(`DESK_SERVICE_READY_FD must name a descriptor above 2, got ${JSON.stringify(text)}`);
  }
  return Number(text);
}

export const DEMO_ACCOUNT = {
  userId: "demo-writer",
  email: "demo@lumeno.test",
  password: "lumeno-demo",
} as const;

/// A hand-over code stays usable this long after the browser step made it.
export const HANDOFF_TTL_MS = 10 * 60_000;

/// Gap between two workshop stream events, so a reader sees the reply arrive in pieces.
export const STREAM_EVENT_GAP_MS = 15;

/// How long a read-aloud address stays valid, as the recording record reports it.
export const AUDIO_EXPIRES_IN_SECONDS = 3600;
