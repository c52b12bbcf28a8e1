/// The element of the route `/desk/:localId`: what the route shows while the engine starts,
/// while a draft is being kept as a new piece, and when the draft is trashed or missing.

import { useCallback, useLayoutEffect, useRef, type ComponentType } from "react";
import { useNavigate, useParams } from "react-router-dom";

import { isGoneOnServer, type LocalDocument } from "../../writing-core";
import { sameFields, useEngineState, useLiveEngine, type EngineState } from "../../writing-core/provider";
import { TrashedDraftView } from "../screens/TrashedDraftView";
import { useShellContext } from "../../screen-kit/shellContext";
import { DeskPage } from "./DeskPage";

export const DESK_TEXT = {
  opening: "Opening your desk…",
  missing: "That draft is not on this device.",
  back: "Back to your desk",
} as const;

export type TrashedViewProps = { draft: LocalDocument };

export type DeskRouteProps = {
  /// The view of a draft in Trash; the screens' own unless a test gives another.
  TrashedView?: ComponentType<TrashedViewProps>;
};

const routeInputs = ({ status, error }: EngineState) => ({ status, error });

function inTrashNotGone(doc: LocalDocument | null | undefined): doc is LocalDocument {
  return doc != null && Boolean(doc.deletedAt) && !isGoneOnServer(doc);
}

export function DeskRoute({ TrashedView = TrashedDraftView }: DeskRouteProps) {
  const { localId = "" } = useParams();
  const shell = useShellContext();
  const engine = useLiveEngine();
  // Only a change of this draft's record (or of the engine's status) renders the route again.
  const { status, error } = useEngineState(routeInputs, sameFields);
  const listed = useEngineState(useCallback((state: EngineState) => state.documents.find((doc) => doc.localId === localId), [localId]));
  const navigate = useNavigate();
  const ready = status === "ready";

  // Before paint, so the engine never prunes the draft between its listing and the page.
  const { openLease } = engine;
  useLayoutEffect(() => {
    if (!ready) return;
    const lease = openLease(localId);
    return () => lease.release();
  }, [ready, localId, openLease]);

  const remembered = useRef<{ localId: string; doc: LocalDocument } | null>(null);
  const draft = ready ? listed : undefined;
  if (draft) remembered.current = { localId, doc: draft };
  const last = remembered.current?.localId === localId ? remembered.current.doc : null;

  if (!ready) {
    return (
      <div className="main__body">
        <output className="banner">{error ?? DESK_TEXT.opening}</output>
      </div>
    );
  }
  if (inTrashNotGone(draft)) return <TrashedView draft={draft} />;
  // The trashed view outlives the moment the draft leaves the list.
  if (!draft && inTrashNotGone(last)) return <TrashedView draft={last} />;
  if (!draft && engine.isKept(localId)) return <div className="main__body" aria-busy="true" />;
  if (draft) return <DeskPage key={localId} doc={draft} shell={shell} />;
  return (
    <div className="main__body desk-missing">
      <p>{DESK_TEXT.missing}</p>
      <button type="button" className="btn" onClick={() => navigate("/")}>
        {DESK_TEXT.back}
      </button>
    </div>
  );
}
