/// Records of the browser sign-in hand-over.

import { z } from "zod";

export const NATIVE_CALLBACK_URL = "lumeno://auth/callback";

const FIXED_CALLBACKS: readonly string[] = [NATIVE_CALLBACK_URL, "lumeno-quillmark://auth/callback"];
const LOOPBACK_CALLBACK = /^http:\/\/127\.0\.0\.1:(\d{4,5})\/callback$/;
const LOWEST_UNPRIVILEGED_PORT = 1024;
const HIGHEST_PORT = 65_535;

/// True when `url` is a callback the service may send the browser back to: the application's own
/// scheme, or the loopback address on an unprivileged port. Matched as whole text, because any
/// other host or a query would let a page redirect the hand-over code elsewhere.
export function isAllowedCallback(url: string): boolean {
  if (FIXED_CALLBACKS.includes(url)) return true;
  const m = LOOPBACK_CALLBACK.exec(url);
  if (m === null) return false;
  const port = Number(m[1]);
  return port >= LOWEST_UNPRIVILEGED_PORT && port <= HIGHEST_PORT;
}

export const CALLBACK_NOT_ALLOWED = "callback target is not on the allow-list";

const PKCE_TEXT = /^[A-Za-z0-9_-]+$/;

// Local part: dot-separated runs, none of which ends in an apostrophe; domain: labels that
// begin with a letter or digit, the last one two or more letters.
const EMAIL = /^(?:[A-Za-z0-9_'+-]*[A-Za-z0-9_+-]\.)*[A-Za-z0-9_'+-]*[A-Za-z0-9_+-]@(?:[A-Za-z0-9][A-Za-z0-9-]*\.)+[A-Za-z]{2,}$/;

const CALLBACK_MAX_LENGTH = 64;
const Callback = z
  .string()
  .refine((url) => url.length <= CALLBACK_MAX_LENGTH && isAllowedCallback(url), { message: CALLBACK_NOT_ALLOWED });
const Challenge = z.string().length(43).regex(PKCE_TEXT);
const ChallengeMethod = z.literal("S256");

export const NativeStartRequest = z.discriminatedUnion("method", [
  z.strictObject({
    method: z.literal("magic_link"),
    email: z.string().max(254).regex(EMAIL),
    callback: Callback,
    challenge: Challenge,
    challengeMethod: ChallengeMethod,
  }),
  z.strictObject({
    method: z.literal("google"),
    callback: Callback,
    challenge: Challenge,
    challengeMethod: ChallengeMethod,
  }),
]);
export type NativeStartRequest = z.infer<typeof NativeStartRequest>;

export const NativeStartReply = z.discriminatedUnion("method", [
  z.object({
    method: z.literal("magic_link"),
    sent: z.literal(true),
  }),
  z.object({
    method: z.literal("google"),
    browserUrl: z.url(),
  }),
]);
export type NativeStartReply = z.infer<typeof NativeStartReply>;

export const NativeExchangeRequest = z.strictObject({
  code: z.string().min(16).max(128),
  verifier: z.string().min(43).max(128).regex(PKCE_TEXT),
});
export type NativeExchangeRequest = z.infer<typeof NativeExchangeRequest>;

/// The session token itself travels in the `set-auth-token` reply header, never in the body.
export const NativeExchangeReply = z.object({
  user: z.object({
    id: z.string().min(1),
  }),
});
export type NativeExchangeReply = z.infer<typeof NativeExchangeReply>;
