/// The rows of the Trash page, built from the service's Trash listing.

import { bookKindLabel, type ProjectKind, type Rev, type ServerId, type TrashListing } from "../contract";
import { bookPiecesText } from "./counts";
import { dayMonthYear, type TimeFormat } from "./timeLabels";
import { displayTitle } from "./titles";

/// What one piece in Trash is called.
export type TrashWord = "poem" | "chapter" | "story";

/// "poem" for a poem, "chapter" for a story in a book, "story" otherwise.
export function trashWord(kind: string, inBook: boolean): TrashWord {
  if (kind !== "story") return "poem";
  return inBook ? "chapter" : "story";
}

export interface TrashDraftRow {
  readonly type: "draft";
  readonly id: ServerId;
  readonly title: string;
  readonly word: TrashWord;
  readonly meta: string;
  readonly rev: Rev;
  readonly deletedAt: string;
  readonly inBook: boolean;
  /// Its book is in Trash too, so restoring the draft alone cannot put it back in the book.
  readonly bookInTrash: boolean;
}

export interface TrashBookRow {
  readonly type: "book";
  readonly id: ServerId;
  readonly title: string;
  readonly kind: ProjectKind;
  readonly meta: string;
  readonly pieceCount: number;
  readonly deletedAt: string;
}

/// One row of the Trash: a draft or a book.
export type TrashRow = TrashDraftRow | TrashBookRow;

function joinMeta(parts: readonly string[]): string {
  return parts.filter((part) => part !== "").join(" · ");
}

function capitalised(word: string): string {
  return word.charAt(0).toUpperCase() + word.slice(1);
}

/// Every draft and book of the listing as a row, newest deletion first (times compared as text,
/// as the service writes them), drafts and books mixed.
export function trashRows(listing: TrashListing, format: TimeFormat = {}): TrashRow[] {
  const booksInTrash = new Set(listing.projects.map((book) => book.id));
  const drafts = listing.drafts.map((draft): TrashDraftRow => {
    const inBook = draft.projectId !== null;
    const word = trashWord(draft.kind, inBook);
    return {
      type: "draft",
      id: draft.id,
      title: displayTitle(draft),
      word,
      meta: joinMeta([capitalised(word), dayMonthYear(draft.deletedAt, format)]),
      rev: draft.rev,
      deletedAt: draft.deletedAt,
      inBook,
      bookInTrash: draft.projectId !== null && booksInTrash.has(draft.projectId),
    };
  });
  const books = listing.projects.map(
    (book): TrashBookRow => ({
      type: "book",
      id: book.id,
      title: displayTitle(book),
      kind: book.kind,
      meta: joinMeta([
        bookKindLabel(book.kind),
        bookPiecesText(book.kind, book.pieceCount),
        dayMonthYear(book.deletedAt, format),
      ]),
      pieceCount: book.pieceCount,
      deletedAt: book.deletedAt,
    }),
  );
  const rows: TrashRow[] = [...drafts, ...books];
  return rows.sort((a, b) => (a.deletedAt < b.deletedAt ? 1 : a.deletedAt > b.deletedAt ? -1 : 0));
}
