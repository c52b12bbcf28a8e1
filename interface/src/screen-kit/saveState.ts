/// How a draft's save state reads: the short chip label and the status line's long sentence.

import { hasUnsentWork, isGoneOnServer, type DisplaySyncState, type LocalDocument } from "../writing-core";

export const saveStateChipLabels: Readonly<Record<DisplaySyncState, string>> = Object.freeze({
  synced: "Synced",
  pending: "Unsent",
  syncing: "Syncing",
  conflict: "Two versions",
  error: "Not sent",
  gone_on_server: "Deleted forever",
});

const GONE = "Deleted forever from Lumeno";

/// The status line's sentence for the draft's save state.
export function saveStateSentence(draft: LocalDocument, online: boolean): string {
  if (isGoneOnServer(draft)) {
    return hasUnsentWork(draft) ? `${GONE} — these words are only on this desk` : `${GONE} — this copy is only on this desk`;
  }
  switch (draft.syncState) {
    case "synced":
      return draft.archivedAt ? "Archived — saved to Lumeno" : "Saved to Lumeno";
    case "pending":
      return online ? "Saved here — sending to Lumeno" : "Saved here — will send when you are online";
    case "syncing":
      return "Sending to Lumeno";
    case "conflict":
      return "This piece changed on another device";
    case "error":
      return "Saved here — Lumeno has not accepted it yet";
  }
}
