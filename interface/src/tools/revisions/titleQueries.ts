/// The questions the revisions panel asks of the shell's title coordination. Pure.

import { normaliseTitle } from "../../contract";
import type { TitleCoordination, TitleOffer } from "../../screen-kit/shellContext";

export interface DraftTitle {
  localId: string;
  title: string;
  serverRev: number | null;
}

/// True when `a` is present and reads differently from `b` once both are normalised.
export function titlesDiffer(a: string | null | undefined, b: string | null | undefined): boolean {
  return a !== null && a !== undefined && normaliseTitle(a) !== normaliseTitle(b);
}

/// A restore in flight, or a restored revision the engine has not reached yet, holds the title.
export function titleHeld(titles: TitleCoordination, draft: DraftTitle): boolean {
  const hold = titles.holds.get(draft.localId);
  if (!hold) return false;
  if (hold.inFlight > 0) return true;
  return hold.rev !== null && (draft.serverRev === null || draft.serverRev < hold.rev);
}

export function mayTakeTitleBack(titles: TitleCoordination | null, draft: DraftTitle): titles is TitleCoordination {
  if (titles === null) return false;
  const field = titles.field;
  return field !== null && field.localId === draft.localId && field.editable && !titleHeld(titles, draft);
}

export function offerForVersion(draft: DraftTitle, version: { versionNumber: number; title?: string | null | undefined }): TitleOffer | null {
  return titlesDiffer(version.title, draft.title)
    ? { localId: draft.localId, versionNumber: version.versionNumber, title: version.title! }
    : null;
}

export function offerStands(offer: TitleOffer | undefined, draft: DraftTitle): offer is TitleOffer {
  return offer !== undefined && offer.localId === draft.localId && titlesDiffer(offer.title, draft.title);
}

export function renameThroughField(titles: TitleCoordination, localId: string, title: string): "renamed" | "refused" {
  const field = titles.field;
  if (field === null || field.localId !== localId || !field.editable) return "refused";
  return field.rename(title) ? "renamed" : "refused";
}
