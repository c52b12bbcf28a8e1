/// Reopens the last open draft once per shell, at the first moment the preferences and the
/// engine are ready, unless a desk route is already open then; and says meanwhile whether the
/// shell may still go there, so the home does not draw a library the writer is about to leave.

import { useEffect, useState } from "react";

import type { EngineStatus } from "../../writing-core/provider/engineContext";
import type { LocalDocument } from "../../writing-core/records";

export interface ReopenInputs {
  prefsReady: boolean;
  engineStatus: EngineStatus;
  lastOpenLocalId: string | null;
  routeLocalId: string | null;
  documents: readonly LocalDocument[];
  open: (localId: string) => void;
}

/// Not decided yet, nothing to reopen, or the draft being reopened.
type Decision = { kind: "waiting" } | { kind: "none" } | { kind: "reopen"; localId: string };

/// Returns true while the shell may still take the writer to the last open draft: before the
/// decision while that draft may be reopened, and after it until the route has left home.
export function useReopenLastDraft({ prefsReady, engineStatus, lastOpenLocalId, routeLocalId, documents, open }: ReopenInputs): boolean {
  const [decision, setDecision] = useState<Decision>({ kind: "waiting" });
  // Arrived (or gone elsewhere): the writer coming home later sees the home as it is.
  if (decision.kind === "reopen" && routeLocalId !== null) setDecision({ kind: "none" });

  const ready = prefsReady && engineStatus === "ready";
  useEffect(() => {
    if (decision.kind !== "waiting" || !ready) return;
    const localId = draftToReopen({ lastOpenLocalId, routeLocalId, documentIds: documents.map((d) => d.localId) });
    setDecision(localId === null ? { kind: "none" } : { kind: "reopen", localId });
    if (localId !== null) open(localId);
  }, [decision, ready, lastOpenLocalId, routeLocalId, documents, open]);

  if (routeLocalId !== null) return false;
  if (decision.kind === "reopen") return true;
  if (decision.kind === "none") return false;
  // A library that cannot be opened never reopens anything.
  return engineStatus !== "unavailable" && (!prefsReady || lastOpenLocalId !== null);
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
