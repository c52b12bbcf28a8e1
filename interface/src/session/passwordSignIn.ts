/// E-mail and password sign-in and the remote sign-out, over the shell's HTTP facility.

import { AUTH_PATHS, AUTH_TOKEN_HEADER } from "../contract";
import { BodyDeadlineError } from "./bodyDeadline";
import { isAbortError, readJsonBody, type FetchLike, type HttpReply } from "./httpTypes";
import { TokenStoreError, tokenStoreMessage } from "./tokenStore";

export const AUTH_TIMEOUT_MS = 15_000;

export type AuthErrorCode =
  | "invalid_credentials"
  | "rate_limited"
  | "network"
  | "timeout"
  | "server"
  | "no_token_header"
  | "no_account_id"
  | "unknown";

export class AuthError extends Error {
  readonly code: AuthErrorCode;
  constructor(code: AuthErrorCode) {
    super(code);
    this.name = "AuthError";
    this.code = code;
  }
}

const AUTH_MESSAGES: Record<AuthErrorCode, string> = {
  invalid_credentials: "That email and password did not match an account.",
  rate_limited: "Too many attempts. Wait a minute and try again.",
  network: "Lumeno could not be reached. Check your connection.",
  timeout: "Lumeno took too long to answer. Try again.",
  server: "Lumeno had a problem signing you in. Try again shortly.",
  no_token_header: "This Lumeno server did not issue a session token for the app.",
  no_account_id: "Lumeno signed you in but did not say which account it was. Try again.",
  unknown: "Sign-in failed.",
};

/// The sign-in screen's sentence for a failed sign-in.
export function authMessage(error: unknown): string {
  if (error instanceof AuthError) return AUTH_MESSAGES[error.code];
  if (error instanceof TokenStoreError) return tokenStoreMessage(error.code);
  return "Something went wrong.";
}

export interface AuthHttp {
  baseUrl: string;
  fetchImpl: FetchLike;
}

const JSON_HEADERS = { "Content-Type": "application/json", Accept: "application/json", "x-lumeno-client": "native" };

async function post(
  http: AuthHttp,
  path: string,
  headers: Record<string, string>,
  body: string,
): Promise<{ reply: HttpReply; abort: () => void }> {
  const abort = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    abort.abort();
  }, AUTH_TIMEOUT_MS);
  try {
    const reply = await http.fetchImpl(http.baseUrl + path, { method: "POST", headers, body, signal: abort.signal });
    return { reply, abort: () => abort.abort() };
  } catch (error) {
    throw new AuthError(timedOut || isAbortError(error) ? "timeout" : "network");
  } finally {
    clearTimeout(timer);
  }
}

function statusCode(status: number): AuthErrorCode {
  if (status === 400 || status === 401 || status === 403) return "invalid_credentials";
  if (status === 429) return "rate_limited";
  if (status >= 500) return "server";
  return "unknown";
}

function userIdOf(body: unknown): string | null {
  if (typeof body !== "object" || body === null) return null;
  const user = (body as { user?: unknown }).user;
  if (typeof user !== "object" || user === null) return null;
  const id = (user as { id?: unknown }).id;
  return typeof id === "string" && id.trim() !== "" ? id : null;
}

/// Signs in with e-mail and password; gives the new token and the account's id.
export async function signInWithPassword(
  http: AuthHttp,
  email: string,
  password: string,
): Promise<{ token: string; userId: string }> {
  const { reply, abort } = await post(http, AUTH_PATHS.signInEmail, JSON_HEADERS, JSON.stringify({ email, password }));
  if (reply.status < 200 || reply.status > 299) throw new AuthError(statusCode(reply.status));
  const token = reply.headers.get(AUTH_TOKEN_HEADER);
  if (!token) throw new AuthError("no_token_header");
  let body: unknown;
  try {
    body = await readJsonBody(reply, { ms: AUTH_TIMEOUT_MS, abort });
  } catch (error) {
    if (!(error instanceof BodyDeadlineError)) throw error;
    // The service made a session the application never learned the account of.
    await signOutRemote(http, token);
    throw new AuthError("timeout");
  }
  const userId = userIdOf(body);
  if (userId === null) {
    // A token the application cannot tie to an account must not stay live at the service.
    await signOutRemote(http, token);
    throw new AuthError("no_account_id");
  }
  return { token, userId };
}

/// Tells the service to end a token's session. Never fails: the writer is signed out locally
/// whatever the service says.
export async function signOutRemote(http: AuthHttp, token: string): Promise<void> {
  try {
    await post(http, AUTH_PATHS.signOut, { ...JSON_HEADERS, Authorization: `Bearer ${token}` }, "{}");
  } catch {
    // Nothing to do: the local session is already gone and the service expires tokens itself.
  }
}
