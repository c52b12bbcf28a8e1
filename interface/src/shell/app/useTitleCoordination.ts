/// Holds the shell's `TitleCoordination` record and drops the open draft's offer once its
/// stored title has caught up with it.

import { useCallback, useEffect, useMemo, useState } from "react";

import type { LocalDocument } from "../../writing-core/records";
import type { TitleCoordination, TitleField, TitleFieldReport, TitleHold, TitleHoldEvent, TitleOffer } from "../../screen-kit/shellContext";
import { titlesDiffer } from "../../tools/revisions/titleQueries";
import { nextField, nextHold } from "./titleCoordination";

export function useTitleCoordination(open: LocalDocument | null) {
  const [field, setField] = useState<TitleField | null>(null);
  const [holds, setHolds] = useState<ReadonlyMap<string, TitleHold>>(() => new Map());
  const [offers, setOffers] = useState<ReadonlyMap<string, TitleOffer>>(() => new Map());

  const reportTitleField = useCallback((localId: string, report: TitleFieldReport | null) => {
    setField((current) => nextField(current, localId, report));
  }, []);
  const hold = useCallback((localId: string, event: TitleHoldEvent) => {
    setHolds((current) => new Map(current).set(localId, nextHold(current.get(localId), event)));
  }, []);
  const offer = useCallback((localId: string, next: TitleOffer | null) => {
    setOffers((current) => {
      const changed = new Map(current);
      if (next === null) changed.delete(localId);
      else changed.set(localId, next);
      return changed;
    });
  }, []);

  const openId = open?.localId ?? null;
  const openTitle = open?.title ?? null;
  const openOffer = openId === null ? undefined : offers.get(openId);
  useEffect(() => {
    if (openId !== null && openOffer && !titlesDiffer(openOffer.title, openTitle)) offer(openId, null);
  }, [openId, openTitle, openOffer, offer]);

  const titles = useMemo<TitleCoordination>(() => ({ field, holds, offers, hold, offer }), [field, holds, offers, hold, offer]);
  return { titles, reportTitleField };
}
