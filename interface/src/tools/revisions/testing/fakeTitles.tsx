/// A title coordination kept in React state, as the app shell keeps it, with a trace of what the
/// revisions panel told it.

import { useMemo, useState, type ReactNode } from "react";
import type { TitleCoordination, TitleField, TitleHold, TitleHoldEvent, TitleOffer } from "../../../screen-kit/shellContext";

export interface TitleProbe {
  trace: string[];
  renamed: string[];
  /// Whether the desk page's field takes a rename.
  accepts: boolean;
}

export function TitlesHarness({
  probe,
  field,
  children,
}: {
  probe: TitleProbe;
  field: Omit<TitleField, "rename"> | null;
  children: (titles: TitleCoordination) => ReactNode;
}) {
  const [holds, setHolds] = useState<ReadonlyMap<string, TitleHold>>(new Map());
  const [offers, setOffers] = useState<ReadonlyMap<string, TitleOffer>>(new Map());
  const titles = useMemo<TitleCoordination>(
    () => ({
      field: field && {
        ...field,
        rename: (title) => {
          probe.renamed.push(title);
          return probe.accepts;
        },
      },
      holds,
      offers,
      hold: (localId: string, event: TitleHoldEvent) => {
        probe.trace.push(`hold:${event.type}${event.type === "done" ? `@${event.rev}` : ""}`);
        setHolds((was) => {
          const held = was.get(localId) ?? { inFlight: 0, rev: null };
          const next =
            event.type === "start"
              ? { inFlight: held.inFlight + 1, rev: held.rev }
              : { inFlight: Math.max(0, held.inFlight - 1), rev: event.type === "done" ? Math.max(held.rev ?? 0, event.rev) : held.rev };
          return new Map([...was, [localId, next]]);
        });
      },
      offer: (localId: string, offer: TitleOffer | null) => {
        probe.trace.push(offer ? `offer:v${offer.versionNumber}:${offer.title}` : "offer:none");
        setOffers((was) => {
          const next = new Map(was);
          if (offer) next.set(localId, offer);
          else next.delete(localId);
          return next;
        });
      },
    }),
    [field, holds, offers, probe],
  );
  return <>{children(titles)}</>;
}
