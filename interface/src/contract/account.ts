/// The signed-in account, its capability words and the service-side preferences.

import { z } from "zod";
import { Paper, Timestamp } from "./scalars";

export const ServerPreferences = z.object({
  paper: Paper,
  updatedAt: Timestamp.nullable(),
});
export type ServerPreferences = z.infer<typeof ServerPreferences>;

export const ServerPreferencesUpdate = z.strictObject({
  paper: Paper.optional(),
});
export type ServerPreferencesUpdate = z.infer<typeof ServerPreferencesUpdate>;

/// The capabilities the service grants. Words outside the vocabulary are accepted, because a newer
/// service may grant more than this application asks for.
export const Account = z.object({
  apiCapabilities: z.array(z.string().min(1).max(64)),
  serverTime: Timestamp,
  preferences: ServerPreferences.optional(),
});
export type Account = z.infer<typeof Account>;

/// The capability words the application asks for.
export const CAPABILITY_WORDS = [
  "workshop",
  "passage_feedback",
  "reports",
  "submit_review",
  "read_aloud",
  "craft",
  "preferences",
  "projects",
  "books",
  "versions_write",
  "share",
  "share_reports",
  "export",
  "delete",
  "trash",
  "progress",
  "arc",
] as const;

export const CapabilityWord = z.enum(CAPABILITY_WORDS);
export type CapabilityWord = z.infer<typeof CapabilityWord>;

/// The whole vocabulary the service speaks, including the words this application never asks for.
export const SERVICE_CAPABILITY_WORDS = [...CAPABILITY_WORDS, "desk_sync_v1", "account", "native_auth"] as const;

/// True when the account lists `word` (exact, case-sensitive).
export function hasCapability(account: Pick<Account, "apiCapabilities">, word: CapabilityWord): boolean {
  return account.apiCapabilities.includes(word);
}
