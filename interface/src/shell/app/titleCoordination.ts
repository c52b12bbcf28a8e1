/// The reducers of the title coordination between the desk page's title field and restores in
/// flight. The queries over the record live with the versions panel that asks them. Pure.

import type { TitleField, TitleFieldReport, TitleHold, TitleHoldEvent } from "../../screen-kit/shellContext";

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
