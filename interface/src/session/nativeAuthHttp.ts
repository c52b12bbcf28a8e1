/// The two requests of the browser sign-in hand-over: start it, and exchange the code the
/// deep link brings back for a session token.

import {
  AUTH_TOKEN_HEADER,
  ErrorEnvelope,
  NATIVE_AUTH_PATHS,
  NATIVE_CALLBACK_URL,
  NativeExchangeReply,
  NativeStartReply,
  NativeStartRequest,
} from "../contract";
import { checkBaseUrl } from "./baseUrl";
import { BodyDeadlineError } from "./bodyDeadline";
import { isAbortError, readJsonBody, type FetchLike, type HttpReply } from "./httpTypes";
import { NativeAuthError, type NativeAuthErrorCode } from "./nativeAuthError";
import { makePkcePair, VERIFIER_PATTERN, type RandomBytes, type Sha256 } from "./pkce";

export const NATIVE_AUTH_TIMEOUT_MS = 15_000;

export interface NativeAuthOptions {
  baseUrl: string;
  fetchImpl: FetchLike;
  randomBytes: RandomBytes;
  sha256: Sha256;
}

export type NativeSignInMethod = "magic_link" | "google";

/// The code of a refused hand-over request, from its envelope first and its status second.
export function nativeAuthErrorCode(status: number, body: unknown): NativeAuthErrorCode {
  const parsed = ErrorEnvelope.safeParse(body);
  const code = parsed.success ? parsed.data.error.code : null;
  if (code === "handoff_expired" || code === "not_available") return code;
  if (code === "unauthorized" || status === 401) return "unauthorized";
  if (code === "invalid_request" || status === 400) return "invalid_request";
  if (code === "rate_limited" || status === 429) return "rate_limited";
  if (status >= 500) return "server_error";
  return "unknown";
}

/// True when the service's browser address has the service's origin and one of its two
/// hand-over paths: anything else would send the writer to a page the service did not name.
export function isServiceBrowserUrl(browserUrl: string, baseUrl: string): boolean {
  let browser: URL;
  let base: URL;
  try {
    browser = new URL(browserUrl);
    base = new URL(baseUrl);
  } catch {
    return false;
  }
  return (
    browser.origin === base.origin &&
    (browser.pathname === NATIVE_AUTH_PATHS.google || browser.pathname === NATIVE_AUTH_PATHS.landing)
  );
}

async function nativeAuthPost(
  options: NativeAuthOptions,
  path: string,
  body: unknown,
): Promise<{ reply: HttpReply; body: unknown }> {
  checkBaseUrl(options.baseUrl);
  const abort = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    abort.abort();
  }, NATIVE_AUTH_TIMEOUT_MS);
  let reply: HttpReply;
  try {
    reply = await options.fetchImpl(options.baseUrl + path, {
      method: "POST",
      headers: { Accept: "application/json", "Content-Type": "application/json", "x-lumeno-client": "native" },
      body: JSON.stringify(body),
      signal: abort.signal,
    });
  } catch (error) {
    throw new NativeAuthError(timedOut || isAbortError(error) ? "timeout" : "network");
  } finally {
    clearTimeout(timer);
  }
  let replyBody: unknown;
  try {
    replyBody = await readJsonBody(reply, { ms: NATIVE_AUTH_TIMEOUT_MS, abort: () => abort.abort() });
  } catch (error) {
    if (!(error instanceof BodyDeadlineError)) throw error;
    throw new NativeAuthError("timeout", reply.status);
  }
  if (reply.status !== 200) {
    const envelope = ErrorEnvelope.safeParse(replyBody);
    throw new NativeAuthError(
      nativeAuthErrorCode(reply.status, replyBody),
      reply.status,
      envelope.success ? envelope.data.error.message : null,
    );
  }
  return { reply, body: replyBody };
}

/// Asks the service to start a browser sign-in; gives its reply and the PKCE verifier to keep.
export async function startNativeSignIn(
  options: NativeAuthOptions,
  request: { method: NativeSignInMethod; email?: string },
): Promise<{ reply: NativeStartReply; verifier: string }> {
  const { verifier, challenge } = await makePkcePair(options.randomBytes, options.sha256);
  const draft =
    request.method === "magic_link"
      ? { method: "magic_link", email: request.email ?? "", callback: NATIVE_CALLBACK_URL }
      : { method: "google", callback: NATIVE_CALLBACK_URL };
  const checked = NativeStartRequest.safeParse({ ...draft, challenge, challengeMethod: "S256" });
  if (!checked.success) throw new NativeAuthError("invalid_request");
  const { reply, body } = await nativeAuthPost(options, NATIVE_AUTH_PATHS.start, checked.data);
  const parsed = NativeStartReply.safeParse(body);
  // A reply for the other method would leave the screen saying the browser is open (or a
  // link went out) when nothing of the kind happened.
  if (!parsed.success || parsed.data.method !== request.method) throw new NativeAuthError("unknown", reply.status);
  return { reply: parsed.data, verifier };
}

/// Exchanges the callback's one-time code and the pending verifier for a session token.
export async function exchangeNativeCode(
  options: NativeAuthOptions,
  code: string,
  verifier: string,
): Promise<{ token: string; user: { id: string } }> {
  if (!VERIFIER_PATTERN.test(verifier)) throw new NativeAuthError("invalid_request");
  const { reply, body } = await nativeAuthPost(options, NATIVE_AUTH_PATHS.exchange, { code, verifier });
  const parsed = NativeExchangeReply.safeParse(body);
  const token = reply.headers.get(AUTH_TOKEN_HEADER);
  if (!parsed.success || !token) throw new NativeAuthError("unknown", reply.status);
  return { token, user: parsed.data.user };
}
