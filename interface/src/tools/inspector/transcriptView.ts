/// How the workshop transcript is laid out and labelled. Pure.

import type { DocumentKind } from "../../contract";
import type { ChatTurn } from "./workshopState";

export { STOPPED_STATUS } from "./workshopState";

export const EARLIER_VERSION_STATUS = "About an earlier version of this draft.";
export const WORKSHOP_READS_MAX = 10_000;

/// Turns grouped as the conversation's pairs: an assistant turn joins a group holding exactly
/// one turn; every other turn starts a group.
export function pairTurns(turns: readonly ChatTurn[]): ChatTurn[][] {
  const groups: ChatTurn[][] = [];
  for (const turn of turns) {
    const last = groups[groups.length - 1];
    if (turn.role === "assistant" && last !== undefined && last.length === 1) last.push(turn);
    else groups.push([turn]);
  }
  return groups;
}

/// The line under a stored reply: its own status, or a note that it read an older revision.
export function readerStatus(turn: ChatTurn, serverRev: number | null): string | undefined {
  if (turn.status) return turn.status;
  if (turn.draftRev !== null && serverRev !== null && turn.draftRev < serverRev) return EARLIER_VERSION_STATUS;
  return undefined;
}

/// The reads-first line for a draft longer than the workshop reads, else null.
export function readsFirstLine(textLength: number, kind: DocumentKind, inBook: boolean): string | null {
  if (textLength <= WORKSHOP_READS_MAX) return null;
  const noun = kind === "poem" ? "poem" : inBook ? "chapter" : "story";
  return `Workshop reads the first ${WORKSHOP_READS_MAX.toLocaleString("en-US")} characters of this ${noun}.`;
}
