/// The session token record kept in the credential store: its one stored form and its reader.

import { z } from "zod";

export const SessionTokenRecord = z.object({
  v: z.literal(1),
  token: z.string().refine((value) => value.trim() !== ""),
  userId: z.string().refine((value) => value.trim() !== ""),
});
export type SessionTokenRecord = z.infer<typeof SessionTokenRecord>;

export interface StoredSession {
  token: string;
  userId: string;
}

/// The record's JSON text with its keys in the order `v`, `token`, `userId`.
export function encodeSessionTokenRecord(session: StoredSession): string {
  return JSON.stringify({ v: 1, token: session.token, userId: session.userId });
}

/// Reads the stored text back; anything but a well-formed version-1 record is no session.
export function decodeSessionTokenRecord(text: unknown): StoredSession | null {
  if (typeof text !== "string") return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  const parsed = SessionTokenRecord.safeParse(value);
  return parsed.success ? { token: parsed.data.token, userId: parsed.data.userId } : null;
}
