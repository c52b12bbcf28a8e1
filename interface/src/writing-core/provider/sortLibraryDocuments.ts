/// The library's order. Pure.

import type { LocalDocument } from "../records";

/// Drafts not set aside first, then set-aside ones; newest edit first within each group.
/// `editedAt` is compared as text: every stored time is written in one ISO form.
function compareInLibrary(a: LocalDocument, b: LocalDocument): number {
  const setAsideA = a.archivedAt ? 1 : 0;
  const setAsideB = b.archivedAt ? 1 : 0;
  if (setAsideA !== setAsideB) return setAsideA - setAsideB;
  if (a.editedAt === b.editedAt) return 0;
  return a.editedAt > b.editedAt ? -1 : 1;
}

export function sortLibraryDocuments(documents: readonly LocalDocument[]): LocalDocument[] {
  return [...documents].sort(compareInLibrary);
}

/// `sorted` (in library order) with the draft `localId` taken out and `doc` (its new record, or
/// null when it leaves the list) put in after every draft that sorts with it or before it: the
/// order `sortLibraryDocuments` gives the other drafts followed by `doc`, found with a binary
/// search instead of sorting the whole library again for one changed draft.
///
/// A draft whose new record sorts where its old one was (the draft typed into, newest already,
/// or any change that keeps its edit time and where it is filed) keeps its index; every other
/// draft then keeps its own, which the views that read the listing build on.
export function placeInLibraryOrder(
  sorted: readonly LocalDocument[],
  localId: string,
  doc: LocalDocument | null,
): LocalDocument[] {
  const at = sorted.findIndex((entry) => entry.localId === localId);
  if (at >= 0 && doc !== null && keepsIndex(sorted, at, doc)) {
    const placed = [...sorted];
    placed[at] = doc;
    return placed;
  }
  const others = at < 0 ? [...sorted] : [...sorted.slice(0, at), ...sorted.slice(at + 1)];
  if (doc === null) return others;
  let low = 0;
  let high = others.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (compareInLibrary(others[middle]!, doc) <= 0) low = middle + 1;
    else high = middle;
  }
  others.splice(low, 0, doc);
  return others;
}

/// Whether `doc` put at `at` of `sorted` in place of the record there is where the search below
/// would put it: after every other draft that sorts with it or before it, and before the rest.
function keepsIndex(sorted: readonly LocalDocument[], at: number, doc: LocalDocument): boolean {
  const previous = sorted[at - 1];
  const next = sorted[at + 1];
  return (previous === undefined || compareInLibrary(previous, doc) <= 0) && (next === undefined || compareInLibrary(next, doc) > 0);
}
