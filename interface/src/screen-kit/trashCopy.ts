/// The words of the Trash, and the rules that pick a sentence for each outcome of a trash flow.

import { pieceNoun, type ServerId } from "../contract";
import { DeskApiError } from "../session";
import { countedNoun, countText } from "./counts";
import { flowCode, serviceCode } from "./errorCodes";
import { serviceHostName } from "./serviceHost";
import type { TrashRow, TrashWord } from "./trashRows";

/// The fixed texts of the Trash, shared by the sidebar, the trash page, the trashed-draft view
/// and the notices.
export const TRASH_TEXT = Object.freeze({
  title: "Trash",
  buttonWithCount: (count: number) => `Trash (${countText(count)})`,
  lead: "Delete moves a piece to Trash. Restore it there, or delete it forever.",
  moveToTrash: "Move to Trash",
  moved: "Moved to Trash.",
  undo: "Undo",
  restore: "Restore",
  deleteForever: "Delete forever",
  deletedForever: "Deleted forever.",
  deletedForeverKept: "Deleted forever. Its words are still on this desk.",
  unsentMarker: "In Trash — unsent changes",
  restoreName: (title: string) => `Restore: ${title}`,
  deleteForeverName: (title: string) => `Delete forever: ${title}`,
  inTrashLead: (word: TrashWord) => `This ${word} is in Trash.`,
  bookInTrashNote: (word: TrashWord) =>
    `Its book is in Trash. Restore the book first to put this ${word === "poem" ? "poem" : "chapter"} back in it.`,
  restoreBook: "Restore the book",
  empty: "Nothing in Trash.",
});

/// The sentence for a trash call that did not get through.
export function reachSentence(error: unknown, host: string = serviceHostName()): string {
  return serviceCode(error) === "rate_limited" ? "Too many requests. Try again shortly." : `Couldn't reach ${host}.`;
}

export interface RestoreFailure {
  readonly sentence: string;
  /// The book to offer restoring, when the draft cannot come back without it.
  readonly restoreBookId: ServerId | null;
}

const DELETED_FOREVER = "This piece was deleted forever from Lumeno.";

function keptLocalCopy(error: unknown): boolean {
  return typeof error === "object" && error !== null && "keptLocalCopy" in error && error.keptLocalCopy === true;
}

/// What to say when a restore fails for a reason of its own; null leaves the caller to
/// `reachSentence`.
export function restoreFailure(error: unknown, target: TrashRow): RestoreFailure | null {
  if (flowCode(error) === "gone_forever") {
    const sentence = keptLocalCopy(error) ? `${DELETED_FOREVER} Its words are still on this desk.` : DELETED_FOREVER;
    return { sentence, restoreBookId: null };
  }
  const code = serviceCode(error);
  if (code === "not_found") return { sentence: DELETED_FOREVER, restoreBookId: null };
  if (code === "in_trashed_book" && target.type === "draft") {
    const word = target.word === "poem" ? "poem" : "chapter";
    return {
      sentence: `This ${word} belongs to a book in Trash. Restore the book to bring it back.`,
      restoreBookId: (error as DeskApiError).projectId,
    };
  }
  return null;
}

function rowWord(row: TrashRow): string {
  return row.type === "book" ? "book" : row.word;
}

/// What to say when deleting forever fails for a reason of its own; null leaves the caller to
/// `reachSentence`.
export function purgeFailure(error: unknown, row: TrashRow): string | null {
  const word = rowWord(row);
  if (flowCode(error) === "unsent_writing") {
    return `This ${word} has changes on this desk that Lumeno does not have yet. Restore it and look before deleting it forever.`;
  }
  const code = serviceCode(error);
  if (code === "rev_stale") {
    return row.type === "book"
      ? `A ${pieceNoun(row.kind)} changed after this book went to Trash. Restore the book to look, then trash it again to delete it forever.`
      : "It changed after it went to Trash. Restore it to look, then trash it again to delete it forever.";
  }
  if (code === "not_found") {
    return `This ${word} is no longer in Trash. It was restored on another device, or deleted forever from Lumeno.`;
  }
  return null;
}

export interface PurgeQuestion {
  readonly question: string;
  readonly rest: string;
}

/// The confirmation's question (its title) and the rest of the text (its body).
export function purgeQuestion(row: TrashRow): PurgeQuestion {
  const text =
    row.type === "book"
      ? `Delete this book and its ${countedNoun(row.pieceCount, pieceNoun(row.kind))} forever? Their versions and share links go with them.`
      : `Delete this ${row.word} forever? Its versions and share links go with it.`;
  const split = text.indexOf("? ");
  return { question: text.slice(0, split + 1), rest: text.slice(split + 2) };
}

/// Told after a restore when the draft came back without its book, which is still in Trash.
export function looseRestoreSentence(
  wasInBook: boolean,
  restored: { readonly projectId: ServerId | null; readonly kind: string },
): string | null {
  return wasInBook && restored.projectId === null
    ? `Restored as a loose ${restored.kind}. Its book is still in Trash.`
    : null;
}
