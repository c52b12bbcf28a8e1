/// How a listing of the library came from the one before it, when one draft's change made it:
/// the commonest change by far is the draft being typed into stored again in its place, and a
/// view that groups or filters the whole library can then redo only that draft's part instead of
/// the whole library at every commit. Kept beside the listing, never in it, so a listing stays a
/// plain array of records.

import type { LocalDocument } from "../records";
import { placeInLibraryOrder } from "./sortLibraryDocuments";

export interface ListingStep {
  /// The listing this one was made from.
  readonly from: readonly LocalDocument[];
  /// The draft's record in `from`; undefined when it was not listed.
  readonly before: LocalDocument | undefined;
  /// The draft's record in this listing; null when it left.
  readonly after: LocalDocument | null;
  /// The draft kept its index, so every other draft kept its own: the listing is `from` with
  /// that one record replaced.
  readonly inPlace: boolean;
}

const steps = new WeakMap<readonly LocalDocument[], ListingStep>();

/// `listed` (in library order) after the draft `localId` changed to `doc` (null: it left the
/// list), with the step that made it noted, and the draft's record in `listed`.
export function placeWithStep(
  listed: readonly LocalDocument[],
  localId: string,
  doc: LocalDocument | null,
): { documents: LocalDocument[]; before: LocalDocument | undefined } {
  const documents = placeInLibraryOrder(listed, localId, doc);
  const at = listed.findIndex((entry) => entry.localId === localId);
  const before = listed[at];
  steps.set(documents, { from: listed, before, after: doc, inPlace: at >= 0 && documents[at] === doc });
  // A view regroups from the listing it grouped last, one step back, so `listed` needs its own
  // step no more. Kept, it would hold the listing before it, and so on back to the first: every
  // listing of the session and every record it replaced, one more at each commit.
  steps.delete(listed);
  return { documents, before };
}

/// The step that made `documents`, when one draft's change made it.
export function listingStep(documents: readonly LocalDocument[]): ListingStep | undefined {
  return steps.get(documents);
}
