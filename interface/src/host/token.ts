/// Typed bindings over the host's keychain token commands. Each takes the service origin; the
/// host keeps one entry per allowed origin and refuses every other origin. A rejection arrives
/// as a `HostCallError` whose `code` is the host's code word.
import { z } from "zod";

import { HostCallError, invoke } from "./bridge";

/// The code words the token commands reject with.
export const TOKEN_REJECTION_CODES = [
  "empty_token",
  "invalid_origin",
  "keychain_unavailable",
  "keychain_denied",
  "keychain_failed",
] as const;
export type TokenRejectionCode = (typeof TOKEN_REJECTION_CODES)[number];

const TokenGetReply = z.string().nullable();
const NullReply = z.null();

/// A reply of the wrong shape means the page is not talking to the host it was built for.
function parseReply<T>(schema: z.ZodType<T>, value: unknown): T {
  const parsed = schema.safeParse(value);
  if (!parsed.success) throw new HostCallError("host_unreachable", { cause: parsed.error });
  return parsed.data;
}

/// `token_get`: the stored token text, or null when the keychain has no entry for the origin.
export async function tokenGet(origin: string): Promise<string | null> {
  return parseReply(TokenGetReply, await invoke("token_get", { origin }));
}

/// `token_set`: keeps `token` unchanged as the origin's one entry, replacing any earlier one.
export async function tokenSet(origin: string, token: string): Promise<void> {
  parseReply(NullReply, await invoke("token_set", { origin, token }));
}

/// `token_clear`: removes the origin's entry; succeeds also when there was none.
export async function tokenClear(origin: string): Promise<void> {
  parseReply(NullReply, await invoke("token_clear", { origin }));
}

/// The three commands as one port, the shape the session's token store takes.
export const hostTokenCommands = { get: tokenGet, set: tokenSet, clear: tokenClear } as const;
