/// The engine's only road to the service: the eight draft calls, each failing only with a
/// `TransportError`. The transport classifies and never retries; the engine decides.

import type { z } from "zod";
import {
  DRAFT_ENDPOINTS,
  fillPathTemplate,
  CreateDraftReply,
  DocumentReply,
  DraftList,
  ErrorEnvelope,
  ResolveReply,
  SaveReply,
  VersionDetail,
  VersionList,
  type ArchiveRequest,
  type CreateDraftRequest,
  type ErrorCode,
  type ResolveRequest,
  type SaveDraftRequest,
} from "../contract";
import { checkBaseUrl } from "../session/baseUrl";
import { BodyDeadlineError, readTextWithin, type BodyDeadline } from "../session/bodyDeadline";
import { jsonText } from "./entryText";
import type { TransportErrorKind } from "./records";
import { platformScheduler, type Scheduler } from "./scheduler";

/// A failed sync request. `retryable` is true exactly for network, timeout and 5xx failures.
export class TransportError extends Error {
  readonly kind: TransportErrorKind;
  readonly status: number | null;
  readonly code: ErrorCode | null;
  readonly retryable: boolean;
  constructor(kind: TransportErrorKind, init: { message?: string; status?: number | null; code?: ErrorCode | null; cause?: unknown } = {}) {
    super(init.message ?? kind, init.cause === undefined ? undefined : { cause: init.cause });
    this.name = "TransportError";
    this.kind = kind;
    this.status = init.status ?? null;
    this.code = init.code ?? null;
    this.retryable = kind === "network" || kind === "timeout" || kind === "http_5xx";
  }
}

/// Any failure of a sync request as a `TransportError`; what is not one already is `unknown`.
export function asTransportError(failure: unknown): TransportError {
  if (failure instanceof TransportError) return failure;
  return new TransportError("unknown", { message: "unexpected transport failure", cause: failure });
}

function kindOfStatus(status: number): TransportErrorKind {
  if (status === 401) return "unauthorized";
  if (status >= 500) return "http_5xx";
  if (status >= 400) return "http_4xx";
  return "unknown";
}

export interface SyncTransport {
  list(): Promise<DraftList>;
  create(body: CreateDraftRequest): Promise<CreateDraftReply>;
  load(id: number): Promise<DocumentReply>;
  save(id: number, body: SaveDraftRequest): Promise<SaveReply>;
  resolve(id: number, body: ResolveRequest): Promise<ResolveReply>;
  archive(id: number, body: ArchiveRequest): Promise<DocumentReply>;
  versions(id: number): Promise<VersionList>;
  version(id: number, versionId: number): Promise<VersionDetail>;
}

/// The slice of a fetch-shaped function the transport uses (the shell's HTTP facility fits).
export interface SyncFetchInit {
  method: string;
  headers: Record<string, string>;
  body?: string;
  credentials?: "include";
  signal: AbortSignal;
}
export interface SyncFetchReply {
  readonly status: number;
  text(): Promise<string>;
}
export type SyncFetch = (url: string, init: SyncFetchInit) => Promise<SyncFetchReply>;

export interface HttpTransportOptions {
  baseUrl: string;
  getToken: () => string | null | Promise<string | null>;
  onUnauthorized?: () => void;
  fetchImpl?: SyncFetch;
  timeoutMs?: number;
  /// Timers for the request time-out; the platform's unless a test hands in its own.
  scheduler?: Scheduler;
}

export const REQUEST_TIMEOUT_MS = 15_000;

type DraftCall = (typeof DRAFT_ENDPOINTS)[keyof typeof DRAFT_ENDPOINTS];

interface Outgoing<T> {
  call: DraftCall;
  reply: z.ZodType<T>;
  params?: Record<string, number>;
  body?: unknown;
}

function readJson(text: string): { ok: true; value: unknown } | { ok: false } {
  try {
    return { ok: true, value: JSON.parse(text) as unknown };
  } catch {
    return { ok: false };
  }
}

/// Builds the transport over a fetch function; fails at once when the base URL breaks the rule.
export function createHttpTransport(options: HttpTransportOptions): SyncTransport {
  checkBaseUrl(options.baseUrl);
  const fetchImpl: SyncFetch = options.fetchImpl ?? ((url, init) => fetch(url, init));
  const timeoutMs = options.timeoutMs ?? REQUEST_TIMEOUT_MS;
  const timers: Scheduler = options.scheduler ?? platformScheduler;

  async function request<T>(out: Outgoing<T>): Promise<T> {
    const token = await options.getToken();
    const headers: Record<string, string> = { Accept: "application/json", "x-lumeno-client": "native" };
    if (out.body !== undefined) headers["Content-Type"] = "application/json";
    if (token) headers.Authorization = `Bearer ${token}`;

    const controller = new AbortController();
    let timedOut = false;
    const timer = timers.setTimeout(() => {
      timedOut = true;
      controller.abort();
    }, timeoutMs);
    let reply: SyncFetchReply;
    try {
      const init: SyncFetchInit = { method: out.call.method, headers, credentials: "include", signal: controller.signal };
      if (out.body !== undefined) init.body = jsonText(out.body);
      reply = await fetchImpl(options.baseUrl + fillPathTemplate(out.call.path, out.params ?? {}), init);
    } catch (cause) {
      throw new TransportError(timedOut ? "timeout" : "network", { cause });
    } finally {
      timers.clearTimeout(timer);
    }

    // The body gets the time-out again once the headers are in: a service that stalls after its
    // headers must not hold this draft's sends for ever.
    const deadline: BodyDeadline = { ms: timeoutMs, abort: () => controller.abort(), timers };
    if (!out.call.statuses.includes(reply.status)) {
      if (reply.status === 401) options.onUnauthorized?.();
      const envelope = ErrorEnvelope.safeParse(await readErrorBody(reply, deadline));
      const code = envelope.success ? envelope.data.error.code : null;
      throw new TransportError(kindOfStatus(reply.status), {
        status: reply.status,
        code,
        message: code ?? `HTTP ${reply.status}`,
      });
    }
    const body = readJson(await readText(reply, deadline));
    if (!body.ok) throw new TransportError("unknown", { status: reply.status, message: "malformed response" });
    const parsed = out.reply.safeParse(body.value);
    if (!parsed.success) {
      throw new TransportError("unknown", { status: reply.status, message: "contract violation", cause: parsed.error });
    }
    return parsed.data;
  }

  async function readText(reply: SyncFetchReply, deadline: BodyDeadline): Promise<string> {
    try {
      return await readTextWithin(reply, deadline);
    } catch (cause) {
      throw new TransportError(cause instanceof BodyDeadlineError ? "timeout" : "network", { status: reply.status, cause });
    }
  }

  /// The error body, when it can be read: a refusal is classified by its status whatever
  /// happens to its body, so a body that breaks off or misses its deadline reads as absent.
  async function readErrorBody(reply: SyncFetchReply, deadline: BodyDeadline): Promise<unknown> {
    let text: string;
    try {
      text = await readTextWithin(reply, deadline);
    } catch {
      return undefined;
    }
    const body = readJson(text);
    return body.ok ? body.value : undefined;
  }

  const E = DRAFT_ENDPOINTS;
  return {
    list: () => request({ call: E.list, reply: DraftList }),
    create: (body) => request({ call: E.create, reply: CreateDraftReply, body }),
    load: (id) => request({ call: E.load, reply: DocumentReply, params: { id } }),
    save: (id, body) => request({ call: E.save, reply: SaveReply, params: { id }, body }),
    resolve: (id, body) => request({ call: E.resolve, reply: ResolveReply, params: { id }, body }),
    archive: (id, body) => request({ call: E.archive, reply: DocumentReply, params: { id }, body }),
    versions: (id) => request({ call: E.versions, reply: VersionList, params: { id } }),
    version: (id, versionId) => request({ call: E.version, reply: VersionDetail, params: { id, versionId } }),
  };
}

/// What binds a transport to the signed-in session: the live token and the 401 hand-back.
export interface SessionBinding {
  getToken: () => string | null | Promise<string | null>;
  handleUnauthorized: () => void;
}

/// The engine's transport for the current session, over the shell's HTTP facility.
export function createSyncTransport(
  binding: SessionBinding,
  service: { apiBaseUrl: string; fetchImpl: SyncFetch },
): SyncTransport {
  return createHttpTransport({
    baseUrl: service.apiBaseUrl,
    getToken: binding.getToken,
    onUnauthorized: binding.handleUnauthorized,
    fetchImpl: service.fetchImpl,
  });
}
