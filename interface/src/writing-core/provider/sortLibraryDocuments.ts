/// The library's order. Pure.

import type { LocalDocument } from "../records";

/// Drafts not set aside first, then set-aside ones; newest edit first within each group.
/// `editedAt` is compared as text: every stored time is written in one ISO form.
export function sortLibraryDocuments(documents: readonly LocalDocument[]): LocalDocument[] {
  return [...documents].sort((a, b) => {
    const setAsideA = a.archivedAt ? 1 : 0;
    const setAsideB = b.archivedAt ? 1 : 0;
    if (setAsideA !== setAsideB) return setAsideA - setAsideB;
    if (a.editedAt === b.editedAt) return 0;
    return a.editedAt > b.editedAt ? -1 : 1;
  });
}
