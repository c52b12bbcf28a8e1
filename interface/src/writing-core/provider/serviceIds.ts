/// The service ids of the listed drafts, kept beside the list. A view that follows which drafts
/// the library holds on the service compares one set by identity; a change of a draft's words,
/// the commonest change by far, keeps the set it had, where building the set from the list again
/// cost a pass over the whole library on every change. Pure.

import type { LocalDocument } from "../records";

export function serviceIdsOf(documents: readonly LocalDocument[]): ReadonlySet<number> {
  const ids = new Set<number>();
  for (const doc of documents) if (doc.id !== null) ids.add(doc.id);
  return ids;
}

/// The set once one draft's record went from `before` (undefined: it was not listed) to `after`
/// (null: it left the list) in `documents`. Only a draft gaining, losing or changing its service
/// id asks for a new set, built from the list, since two records may name one id.
export function serviceIdsAfter(
  ids: ReadonlySet<number>,
  documents: readonly LocalDocument[],
  before: LocalDocument | undefined,
  after: LocalDocument | null,
): ReadonlySet<number> {
  return (before?.id ?? null) === (after?.id ?? null) ? ids : serviceIdsOf(documents);
}
