/// Which requests the stand-in answers at all. It listens on loopback only, yet any page open in
/// the writer's browser can reach it there: through DNS rebinding (the page's own host name,
/// re-pointed at 127.0.0.1, so its Host header still names the page's site) or through a
/// cross-site form post. So it answers only requests addressed to its own loopback name and
/// port, and takes a change only from a client that names itself in the client header and sends
/// JSON. A page of another site cannot send either without a preflight, which the stand-in never
/// grants, and a form can encode neither.

import type { IncomingHttpHeaders } from "node:http";
import { CLIENT_HEADER } from "./contract";
import { Refusal } from "./reply";

/// The names the loopback address goes by; the Host header must be one of them with the port.
const LOOPBACK_NAMES = ["localhost", "127.0.0.1", "[::1]"];

/// Methods that only read; every other one may change the state.
const READING_METHODS = new Set(["GET", "HEAD"]);

/// The Host header when it names this server (one of its loopback names and its own port), in
/// lower case; null for anything else, a missing header included.
export function ownHost(host: string | undefined, port: number): string | null {
  if (host === undefined) return null;
  const named = host.toLowerCase();
  return LOOPBACK_NAMES.some((name) => named === `${name}:${port}`) ? named : null;
}

/// The media type of a Content-Type header, without its parameters, in lower case.
function mediaType(header: string): string {
  return (header.split(";")[0] ?? "").trim().toLowerCase();
}

/// Refuses a request the stand-in must not answer; null when it may go on.
export function guardRequest(method: string, headers: IncomingHttpHeaders, hasBody: boolean, port: number): Refusal | null {
  if (ownHost(headers.host, port) === null) {
    return new Refusal(421, "invalid_request", "this service answers only its own loopback address and port", { reason: "misdirected" });
  }
  if (READING_METHODS.has(method)) return null;
  const client = headers[CLIENT_HEADER];
  if (typeof client !== "string" || client.trim() === "") {
    return new Refusal(403, "invalid_request", `a change needs the ${CLIENT_HEADER} header`, { reason: "cross_site" });
  }
  const type = headers["content-type"];
  if ((hasBody || type !== undefined) && (type === undefined || mediaType(type) !== "application/json")) {
    return new Refusal(415, "invalid_request", "a body must be application/json", { reason: "not_json" });
  }
  return null;
}
