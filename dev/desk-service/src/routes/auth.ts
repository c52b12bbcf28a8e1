/// Sign-in with e-mail and password, sign-out, and the browser hand-over (start, the browser
/// step, exchange) with its PKCE S256 check.

import { randomBytes } from "node:crypto";
import { z } from "zod";
import {
  AUTH_PATHS,
  AUTH_TOKEN_HEADER,
  NATIVE_AUTH_PATHS,
  NativeExchangeRequest,
  NativeStartRequest,
} from "../contract";
import { verifierMatches } from "../pkce";
import { Refusal, type Reply, json } from "../reply";
import type { RequestContext, RouteSpec } from "../route";
import { HANDOFF_TTL_MS } from "../settings";
import { type DeskState, type HandoffRecord, endSession, findAccountByEmail } from "../state";

/// The password sign-in body. The contract leaves it out (the interface builds it by hand), so
/// the stand-in checks it strictly here.
const PasswordSignIn = z.strictObject({
  email: z.string().max(254),
  password: z.string().max(1024),
});

function randomToken(): string {
  return randomBytes(32).toString("base64url");
}

/// Opens a session for the writer and returns its token.
export function openSession(state: DeskState, userId: string): string {
  const token = randomToken();
  state.sessions.set(token, userId);
  return token;
}

function signedIn(state: DeskState, userId: string): Reply {
  const token = openSession(state, userId);
  return json(200, { user: { id: userId } }, { [AUTH_TOKEN_HEADER]: token });
}

function signInWithPassword(ctx: RequestContext): Reply {
  const body = ctx.body as z.infer<typeof PasswordSignIn>;
  const account = findAccountByEmail(ctx.state, body.email);
  if (account === undefined || account.password !== body.password) {
    throw new Refusal(401, "unauthorized", "wrong e-mail or password");
  }
  return signedIn(ctx.state, account.userId);
}

function signOut(ctx: RequestContext): Reply {
  if (ctx.token !== null) endSession(ctx.state, ctx.token);
  return json(200, { success: true });
}

/// Starts a hand-over: the code is made now, bound to the PKCE challenge, and reaches the
/// application only through the browser step's redirect to the callback.
function start(ctx: RequestContext): Reply {
  const body = ctx.body as NativeStartRequest;
  // No identity provider stands behind the stand-in's browser step: it signs in the first
  // account (the demo writer); a magic link goes to the account with that address, if any.
  const account =
    body.method === "magic_link" ? findAccountByEmail(ctx.state, body.email) : [...ctx.state.accounts.values()][0];
  const ticket = randomToken();
  if (account !== undefined) {
    const record: HandoffRecord = {
      code: randomToken(),
      ticket,
      challenge: body.challenge,
      userId: account.userId,
      method: body.method,
      callback: body.callback,
      createdAt: ctx.now,
      used: false,
    };
    ctx.state.handoffs.set(record.code, record);
    ctx.state.handoffOrder.push(record.code);
  }
  // A link is "sent" to an unknown address too, so the reply never tells which e-mails exist.
  if (body.method === "magic_link") return json(200, { method: "magic_link", sent: true });
  const browserUrl = `${ctx.origin}${NATIVE_AUTH_PATHS.google}?ticket=${encodeURIComponent(ticket)}`;
  return json(200, { method: "google", browserUrl });
}

/// The browser step: the service's page sends the browser on to the application's callback
/// with the code. Unknown tickets get a plain not-found page.
function browserStep(ctx: RequestContext): Reply {
  const ticket = ctx.query.get("ticket");
  const record = [...ctx.state.handoffs.values()].find((h) => h.ticket === ticket && !h.used);
  if (record === undefined || ticket === null) throw new Refusal(404, "not_found", "no such sign-in");
  const target = new URL(record.callback);
  target.searchParams.set("code", record.code);
  return json(302, { redirect: target.toString() }, { location: target.toString() });
}

function exchange(ctx: RequestContext): Reply {
  const body = ctx.body as NativeExchangeRequest;
  const record = ctx.state.handoffs.get(body.code);
  if (record === undefined || record.used || ctx.now - record.createdAt > HANDOFF_TTL_MS) {
    throw new Refusal(400, "handoff_expired", "this sign-in link has expired");
  }
  if (!verifierMatches(body.verifier, record.challenge)) {
    throw new Refusal(400, "invalid_request", "verifier does not match the challenge", { field: "verifier" });
  }
  record.used = true;
  return signedIn(ctx.state, record.userId);
}

const publicRoute = (method: string, pattern: string, request: z.ZodType | null, handle: RouteSpec["handle"]): RouteSpec => ({
  method,
  pattern,
  auth: false,
  request,
  handle,
  refusal: "envelope",
});

export const authRoutes: readonly RouteSpec[] = [
  publicRoute("POST", AUTH_PATHS.signInEmail, PasswordSignIn, signInWithPassword),
  publicRoute("POST", AUTH_PATHS.signOut, null, signOut),
  publicRoute("POST", NATIVE_AUTH_PATHS.start, NativeStartRequest, start),
  publicRoute("GET", NATIVE_AUTH_PATHS.google, null, browserStep),
  publicRoute("GET", NATIVE_AUTH_PATHS.landing, null, browserStep),
  publicRoute("POST", NATIVE_AUTH_PATHS.exchange, NativeExchangeRequest, exchange),
];
