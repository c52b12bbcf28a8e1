/// The title coordination between the desk page's title field, restores in flight and offers
/// to take a version's title back: the record's reducers and the queries the versions panel
/// asks. Pure.

import { normaliseTitle } from "../../contract";
import type { TitleCoordination, TitleField, TitleFieldReport, TitleHold, TitleHoldEvent, TitleOffer } from "../shellContext";

interface DraftTitle {
  localId: string;
  title: string;
  serverRev: number | null;
}

export function nextHold(current: TitleHold | undefined, event: TitleHoldEvent): TitleHold {
  const held = current ?? { inFlight: 0, rev: null };
  switch (event.type) {
    case "start":
      return { inFlight: held.inFlight + 1, rev: held.rev };
    case "done":
      return { inFlight: Math.max(0, held.inFlight - 1), rev: held.rev === null ? event.rev : Math.max(held.rev, event.rev) };
    case "failed":
      return { inFlight: Math.max(0, held.inFlight - 1), rev: held.rev };
  }
}

/// A field sets the record's field; withdrawing clears it only when it is that draft's.
export function nextField(current: TitleField | null, localId: string, report: TitleFieldReport | null): TitleField | null {
  if (report !== null) return { localId, ...report };
  return current?.localId === localId ? null : current;
}

export function titlesDiffer(a: string | null | undefined, b: string | null | undefined): boolean {
  return a !== null && a !== undefined && normaliseTitle(a) !== normaliseTitle(b);
}

export function fieldEditable(titles: TitleCoordination, localId: string): boolean {
  return titles.field?.localId === localId && titles.field.editable;
}

export function titleHeld(titles: TitleCoordination, draft: DraftTitle): boolean {
  const hold = titles.holds.get(draft.localId);
  if (!hold) return false;
  if (hold.inFlight > 0) return true;
  return hold.rev !== null && (draft.serverRev === null || draft.serverRev < hold.rev);
}

export function mayTakeTitleBack(titles: TitleCoordination | null, draft: DraftTitle): boolean {
  return titles !== null && fieldEditable(titles, draft.localId) && !titleHeld(titles, draft);
}

export function offerForVersion(draft: DraftTitle, version: { versionNumber: number; title: string }): TitleOffer | null {
  return titlesDiffer(version.title, draft.title)
    ? { localId: draft.localId, versionNumber: version.versionNumber, title: version.title }
    : null;
}

export function offerStands(offer: TitleOffer, draft: DraftTitle): boolean {
  return offer.localId === draft.localId && titlesDiffer(offer.title, draft.title);
}

export function renameThroughField(titles: TitleCoordination, localId: string, title: string): "renamed" | "refused" {
  const field = titles.field;
  if (field === null || field.localId !== localId || !field.editable) return "refused";
  return field.rename(title) ? "renamed" : "refused";
}
