/// Counted nouns. Numbers the writer sees use US English digit grouping, whatever the locale.

import { bookKindLabel, pieceNoun } from "../contract";

const US_DIGITS = new Intl.NumberFormat("en-US", { maximumFractionDigits: 0 });

/// The count with US digit grouping ("1,204").
export function countText(n: number): string {
  return US_DIGITS.format(n);
}

/// The count, a space and the noun, with "s" added unless the count is 1.
export function countedNoun(n: number, noun: string): string {
  return `${countText(n)} ${noun}${n === 1 ? "" : "s"}`;
}

/// "1 piece", "3 pieces".
export function piecesLabel(n: number): string {
  return countedNoun(n, "piece");
}

/// "1 version", "3 versions".
export function versionsLabel(n: number): string {
  return countedNoun(n, "version");
}

/// A book's row text: its title, its kind and how many pieces it holds.
export function bookRowLabel(title: string, kind: string, n: number): string {
  return `${title}, ${bookKindLabel(kind)}, ${piecesLabel(n)}`;
}

/// "1 chapter", "12 poems": a book's pieces named for its kind.
export function bookPiecesText(kind: string, n: number): string {
  return countedNoun(n, pieceNoun(kind));
}
