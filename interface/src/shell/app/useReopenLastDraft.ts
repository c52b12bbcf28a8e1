/// Reopens the last open draft once per shell, at the first moment the preferences and the
/// engine are ready, unless a desk route is already open then.

import { useEffect, useRef } from "react";

import type { LocalDocument } from "../../writing-core/records";

export interface ReopenInputs {
  ready: boolean;
  lastOpenLocalId: string | null;
  routeLocalId: string | null;
  documents: readonly LocalDocument[];
  open: (localId: string) => void;
}

export function useReopenLastDraft({ ready, lastOpenLocalId, routeLocalId, documents, open }: ReopenInputs): void {
  const done = useRef(false);
  useEffect(() => {
    if (done.current || !ready) return;
    done.current = true;
    const localId = draftToReopen({ lastOpenLocalId, routeLocalId, documentIds: documents.map((d) => d.localId) });
    if (localId !== null) open(localId);
  }, [ready, lastOpenLocalId, routeLocalId, documents, open]);
}

/// Once per shell: the last open draft's desk, when it is still on the desk and no desk route is
/// open yet; null when there is nothing to reopen.
export function draftToReopen(input: {
  lastOpenLocalId: string | null;
  routeLocalId: string | null;
  documentIds: readonly string[];
}): string | null {
  if (input.routeLocalId !== null || !input.lastOpenLocalId) return null;
  return input.documentIds.includes(input.lastOpenLocalId) ? input.lastOpenLocalId : null;
}
