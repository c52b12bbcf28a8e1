/// The HTTP loop: reads a request, logs it, applies any scripted fault, finds the route, checks
/// the session and the body, runs the handler and writes its reply. Everything the service
/// decides lives in the routes; this file only moves bytes.

import { type IncomingMessage, type ServerResponse, createServer } from "node:http";
import type { AddressInfo, Socket } from "node:net";
import { type FaultAction, type FaultRule, defaultCodeFor, takeFault } from "./faults";
import { type LogEntry, RequestLog } from "./request-log";
import { type Reply, Refusal, envelope, json } from "./reply";
import type { RouteSpec } from "./route";
import { type Route, matchRoute } from "./router";
import { type DeskState, sessionUser } from "./state";
import { STREAM_HEADERS, frameEvent } from "./event-stream";
import { guardRequest, ownHost } from "./request-guard";
import { STREAM_EVENT_GAP_MS } from "./settings";
import { checkBody } from "./validate";

/// Larger than any desk record needs: a 60,000-character story with its tree fits well.
export const BODY_LIMIT_BYTES = 2 * 1024 * 1024;
/// Deeper than any desk record: a document tree is read 64 levels down, and a record wraps it in
/// a few more. Past this a body is refused before anything walks it recursively.
export const BODY_MAX_DEPTH = 100;
const CONTROL_PREFIX = "/__control/";

export interface ServiceCore {
  state: DeskState;
  faults: FaultRule[];
  readonly log: RequestLog;
  readonly clock: () => number;
  /// Replies held back by a `stall` fault, released (destroyed) on reset or close.
  readonly stalled: Set<ServerResponse>;
  /// Keeps the state wherever it lives beyond memory; called before a reply goes out and again
  /// once a request has ended (a stream may change the state as it ends).
  readonly persist: () => void;
  /// Resolves once what the routes read beside the state has loaded; routes run only after.
  readonly loaded: () => Promise<void>;
}

export type ControlHandler = (method: string, path: string, body: unknown) => Reply;

/// Where the server listens and who may reach it.
export interface ListenOptions {
  readonly host: string;
  /// 0 picks a free port.
  readonly port: number;
  /// The control surface over HTTP under /__control/; null keeps it closed (those paths are then
  /// unknown routes), as the run command does unless asked.
  readonly control: ControlHandler | null;
}

export interface RunningServer {
  readonly url: string;
  close(): Promise<void>;
}

class BodyTooLarge extends Error {}

function readBody(req: IncomingMessage): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    // Past the limit the rest is read and dropped, so the client still gets its 413 rather
    // than a reset connection.
    req.on("data", (chunk: Buffer) => {
      size += chunk.length;
      if (size <= BODY_LIMIT_BYTES) chunks.push(chunk);
    });
    req.on("end", () => (size > BODY_LIMIT_BYTES ? reject(new BodyTooLarge()) : resolve(Buffer.concat(chunks))));
    req.on("error", reject);
  });
}

/// The deepest nesting of arrays and objects in JSON text, read without recursion.
function nestingDepth(text: string): number {
  let depth = 0;
  let deepest = 0;
  let inString = false;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (inString) {
      if (c === 0x5c) i += 1;
      else if (c === 0x22) inString = false;
    } else if (c === 0x22) {
      inString = true;
    } else if (c === 0x5b || c === 0x7b) {
      depth += 1;
      if (depth > deepest) deepest = depth;
    } else if (c === 0x5d || c === 0x7d) {
      depth -= 1;
    }
  }
  return deepest;
}

function parseJson(raw: Buffer): { ok: true; value: unknown } | { ok: false } {
  if (raw.length === 0) return { ok: true, value: undefined };
  const text = raw.toString("utf8");
  if (nestingDepth(text) > BODY_MAX_DEPTH) return { ok: false };
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false };
  }
}

function bearerToken(req: IncomingMessage): string | null {
  const header = req.headers.authorization;
  if (typeof header !== "string" || !header.startsWith("Bearer ")) return null;
  const token = header.slice("Bearer ".length);
  return token === "" ? null : token;
}

function refusalReply(refusal: Refusal, style: RouteSpec["refusal"]): Reply {
  if (style === "chat") {
    return json(refusal.status, { error: chatErrorWord(refusal), message: refusal.message }, refusal.headers);
  }
  return json(refusal.status, envelope(refusal.code, refusal.message, refusal.details), refusal.headers);
}

/// The workshop stream speaks its own refusal words rather than the desk's codes.
function chatErrorWord(refusal: Refusal): string {
  if (refusal.status === 409) return "in_flight";
  switch (refusal.code) {
    case "unauthorized":
      return "unauthorized";
    case "not_found":
      return "not_found";
    case "in_flight":
      return "in_flight";
    case "rate_limited":
      return "rate_limited";
    case "payload_too_large":
      return "too_large";
    case "server_error":
      return "server_error";
    default:
      return refusal.status === 415 ? "unsupported_media_type" : "bad_request";
  }
}

function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms).unref());
}

function writeHead(res: ServerResponse, entry: LogEntry | null, status: number, headers: Record<string, string>): void {
  if (entry !== null) entry.status = status;
  res.writeHead(status, headers);
}

function jsonBytes(body: unknown): Buffer {
  return Buffer.from(JSON.stringify(body), "utf8");
}

/// How a reply ends: whole; cut after its first part; or held after it until the client goes.
type Ending = { kind: "whole" } | { kind: "cut" } | { kind: "hold"; until: (res: ServerResponse) => Promise<void> };

const WHOLE: Ending = { kind: "whole" };

async function writeReply(res: ServerResponse, entry: LogEntry | null, reply: Reply, ending: Ending): Promise<void> {
  if (reply.kind === "stream") {
    try {
      writeHead(res, entry, reply.status, { ...STREAM_HEADERS });
      for (const [i, event] of reply.events.entries()) {
        if (res.destroyed) return;
        if (ending.kind === "cut") {
          // Destroy only once the first event has left, so the reader sees a started stream.
          res.write(frameEvent(event), () => res.destroy());
          return;
        }
        if (ending.kind === "hold") {
          res.write(frameEvent(event));
          await ending.until(res);
          return;
        }
        res.write(frameEvent(event));
        if (i < reply.events.length - 1) await sleep(STREAM_EVENT_GAP_MS);
      }
      if (!res.destroyed) res.end();
    } finally {
      reply.onEnd?.();
    }
    return;
  }
  const body = reply.kind === "json" ? jsonBytes(reply.body) : reply.body;
  const headers: Record<string, string> =
    reply.kind === "json"
      ? { "content-type": "application/json; charset=utf-8", ...reply.headers }
      : { ...reply.headers };
  headers["content-length"] = String(body.length);
  writeHead(res, entry, reply.status, headers);
  if (ending.kind === "cut") {
    res.write(body.subarray(0, Math.floor(body.length / 2)), () => res.destroy());
    return;
  }
  if (ending.kind === "hold") {
    res.write(body.subarray(0, Math.floor(body.length / 2)));
    await ending.until(res);
    return;
  }
  res.end(body);
}

/// A scripted status speaks the refusal form of the route it hits, so a refused workshop
/// stream carries the stream's own error body.
function scriptedReply(
  action: Extract<FaultAction, { kind: "status" | "malformed" | "violate" }>,
  style: RouteSpec["refusal"],
): Reply {
  if (action.kind === "malformed") {
    return { kind: "bytes", status: action.status ?? 200, body: Buffer.from('{"broken": '), headers: { "content-type": "application/json" } };
  }
  if (action.kind === "violate") return json(action.status ?? 200, action.body ?? { unexpected: true });
  const headers: Record<string, string> = action.retryAfter === undefined ? {} : { "retry-after": action.retryAfter };
  if (action.body !== undefined) return json(action.status, action.body, headers);
  const code = action.code ?? defaultCodeFor(action.status);
  const details = action.reason === undefined ? {} : { reason: action.reason };
  return refusalReply(new Refusal(action.status, code, `scripted ${action.status}`, details, headers), style);
}

/// The browser hand-over address must share the origin the client used (localhost or
/// 127.0.0.1); the guard has let through only this server's own names.
function requestOrigin(req: IncomingMessage, port: number, fallback: string): string {
  const host = ownHost(req.headers.host, port);
  return host === null ? fallback : `http://${host}`;
}

function runRoute(core: ServiceCore, route: RouteSpec, ctx: {
  method: string;
  path: string;
  query: URLSearchParams;
  params: Record<string, string>;
  parsed: ReturnType<typeof parseJson>;
  token: string | null;
  origin: string;
}): Reply | Promise<Reply> {
  let userId = "";
  if (route.auth) {
    const user = ctx.token === null ? undefined : sessionUser(core.state, ctx.token);
    if (user === undefined) throw new Refusal(401, "unauthorized", "sign in first");
    userId = user;
  }
  let body: unknown = undefined;
  if (route.request !== null) {
    if (!ctx.parsed.ok) throw new Refusal(400, "invalid_request", "body is not JSON");
    body = checkBody(route.request, ctx.parsed.value);
  }
  return route.handle({
    state: core.state,
    now: core.clock(),
    method: ctx.method,
    path: ctx.path,
    query: ctx.query,
    params: ctx.params,
    body,
    userId,
    token: ctx.token,
    origin: ctx.origin,
  });
}

async function handle(
  core: ServiceCore,
  routes: readonly Route<RouteSpec>[],
  control: ControlHandler | null,
  bound: { origin: string; port: number },
  req: IncomingMessage,
  res: ServerResponse,
): Promise<void> {
  const method = (req.method ?? "GET").toUpperCase();
  let url: URL;
  try {
    url = new URL(req.url ?? "/", "http://stand-in.invalid");
  } catch {
    // A request target no URL reader accepts names nothing here; it is not worth a log line.
    req.resume();
    await writeReply(res, null, json(400, envelope("invalid_request", "the request path cannot be read")), WHOLE);
    return;
  }
  const path = url.pathname;

  let raw: Buffer;
  try {
    raw = await readBody(req);
  } catch (error) {
    if (error instanceof BodyTooLarge) {
      await writeReply(res, null, json(413, envelope("payload_too_large", "body too large")), WHOLE);
      return;
    }
    throw error;
  }
  // Judged before anything is logged or acted on: a refused request leaves no trace.
  const guarded = guardRequest(method, req.headers, raw.length > 0, bound.port);
  if (guarded !== null) {
    await writeReply(res, null, refusalReply(guarded, "envelope"), WHOLE);
    return;
  }
  const parsed = parseJson(raw);

  if (control !== null && path.startsWith(CONTROL_PREFIX)) {
    const reply = parsed.ok ? control(method, path, parsed.value) : json(400, { error: "body is not JSON" });
    core.persist();
    await writeReply(res, null, reply, WHOLE);
    return;
  }

  const entry = core.log.add({
    at: core.clock(),
    method,
    path,
    query: Object.fromEntries(url.searchParams),
    // A body that is not JSON cannot be searched for secrets to mask, so only its size is kept.
    body: parsed.ok ? (parsed.value ?? null) : `<not JSON, ${raw.length} bytes>`,
    client: typeof req.headers["x-lumeno-client"] === "string" ? req.headers["x-lumeno-client"] : null,
    status: null,
    fault: null,
  });

  const match = matchRoute(routes, method, path);
  const style = match.kind === "found" ? match.route.handler.refusal : "envelope";

  const pick = takeFault(core.faults, method, path);
  core.faults = [...pick.rules];
  const fault = pick.action;
  if (fault !== null) entry.fault = fault.kind;

  if (fault?.kind === "delay") await sleep(fault.ms);
  if (fault?.kind === "stall") {
    core.stalled.add(res);
    res.on("close", () => core.stalled.delete(res));
    return;
  }
  if (fault?.kind === "drop" && fault.afterApply !== true) {
    res.destroy();
    return;
  }
  if (fault?.kind === "status" || fault?.kind === "malformed" || fault?.kind === "violate") {
    await writeReply(res, entry, scriptedReply(fault, style), WHOLE);
    return;
  }

  let reply: Reply;
  if (match.kind === "none") {
    reply = json(404, envelope("not_found", `no route for ${path}`));
  } else if (match.kind === "wrong_method") {
    reply = json(405, envelope("invalid_request", `${method} is not allowed here`), { allow: match.allowed.join(", ") });
  } else {
    const route = match.route.handler;
    await core.loaded();
    try {
      reply = await runRoute(core, route, {
        method,
        path,
        query: url.searchParams,
        params: { ...match.params },
        parsed,
        token: bearerToken(req),
        origin: requestOrigin(req, bound.port, bound.origin),
      });
    } catch (error) {
      if (!(error instanceof Refusal)) throw error;
      reply = refusalReply(error, route.refusal);
    }
  }

  // Kept before the client hears of it, so an answered change is never lost with the process.
  core.persist();
  if (fault?.kind === "drop") {
    res.destroy();
    return;
  }
  await writeReply(res, entry, reply, fault?.kind === "cut" || fault?.kind === "hold" ? endingOf(core, fault.kind) : WHOLE);
}

/// A held reply waits among the stalled ones, which a reset or close destroys.
function endingOf(core: ServiceCore, kind: "cut" | "hold"): Ending {
  if (kind === "cut") return { kind };
  return {
    kind,
    until: (res) =>
      new Promise((resolve) => {
        if (res.destroyed) return resolve();
        core.stalled.add(res);
        res.once("close", () => {
          core.stalled.delete(res);
          resolve();
        });
      }),
  };
}

/// Starts listening on the loopback address only.
export function listen(core: ServiceCore, routes: readonly RouteSpec[], options: ListenOptions): Promise<RunningServer> {
  const sockets = new Set<Socket>();
  const table = routes.map((r) => ({ method: r.method, pattern: r.pattern, handler: r }));
  const bound = { origin: "", port: 0 };
  const server = createServer((req, res) => {
    handle(core, table, options.control, bound, req, res).then(() => core.persist()).catch((error: unknown) => {
      // A handler fault is the stand-in's own bug: say so loudly, and answer like a failing service.
      console.error("desk-service: request failed", error);
      if (!res.headersSent) {
        res.writeHead(500, { "content-type": "application/json" });
        res.end(JSON.stringify(envelope("server_error", "stand-in failure")));
      } else {
        res.destroy();
      }
    });
  });
  server.on("connection", (socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(options.port, options.host, () => {
      bound.port = (server.address() as AddressInfo).port;
      bound.origin = `http://${options.host}:${bound.port}`;
      resolve({
        url: bound.origin,
        close: () =>
          new Promise<void>((done) => {
            for (const stalled of core.stalled) stalled.destroy();
            core.stalled.clear();
            for (const socket of sockets) socket.destroy();
            server.close(() => done());
          }),
      });
    });
  });
}
