/// The sentences of the sign-out confirmation. Pure.

import { countText } from "../../screen-kit";

/// "2 edits haven't reached Lumeno yet.", or null when nothing waits.
export function waitingSentence(waiting: number): string | null {
  if (waiting <= 0) return null;
  return `${countText(waiting)} ${waiting === 1 ? "edit hasn't" : "edits haven't"} reached Lumeno yet.`;
}

/// How many drafts gone from the service stay only here, or null when none do.
export function goneSentence(gone: number): string | null {
  if (gone <= 0) return null;
  if (gone === 1) return "1 deleted-forever piece stays only on this desk.";
  return `${countText(gone)} deleted-forever pieces stay only on this desk.`;
}

export const SYNC_FIRST_FAILED =
  "Lumeno could not be reached just now. You can sign out anyway — your writing stays on this machine and goes up next time you sign in.";
