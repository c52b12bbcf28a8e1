/// The library home (`/`): the drafts on this desk, the progress region, the set-aside drafts
/// behind a toggle, and the writer's-arc region.

import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from "react";
import { useNavigate } from "react-router-dom";
import { firstLinePreview, shortcutLabel } from "../../contract";
import { arcInertReason, arcView } from "../../progress/arc/arcState";
import { useArc } from "../../progress/arc/useArc";
import { progressRegionView } from "../../progress/regionView";
import { useProgress } from "../../progress/useProgress";
import { displaySyncState, isGoneOnServer, type LocalDocument } from "../../writing-core";
import { useEngine } from "../../writing-core/provider";
import { SyncChip, displayTitle, editTimeLabel, writerText } from "../../screen-kit";
import { RowsRest } from "../../screen-kit/RowsRest";
import { useRowsNearView } from "../../screen-kit/useRowsNearView";
import { useToday } from "../../screen-kit/useToday";
import { useShellContext, type ShellGone } from "../../screen-kit/shellContext";
import { StatusLine } from "../../screen-kit/status";
import { LazyArcRegion, LazyProgressRegion } from "../app/firstUse";
import { deskPath } from "./paths";

const PREVIEW_WIDTH = 90;
const GONE_MARKER = "Words only on this desk";

/// The drafts the home lists: everything not in Trash, and drafts gone from the service
/// wherever they were; set-aside ones apart. Engine order is kept.
export function homeLists(documents: readonly LocalDocument[]): { main: LocalDocument[]; archived: LocalDocument[] } {
  const shown = documents.filter((doc) => !doc.deletedAt || isGoneOnServer(doc));
  return { main: shown.filter((doc) => !doc.archivedAt), archived: shown.filter((doc) => doc.archivedAt) };
}

export function LibraryHome() {
  const engine = useEngine();
  const shell = useShellContext();
  const progress = useProgress();
  const arc = useArc();
  const [archivedOpen, setArchivedOpen] = useState(false);
  const lists = useMemo(() => homeLists(engine.documents), [engine.documents]);
  const ready = engine.status === "ready";
  const progressView = progressRegionView({
    capability: progress.capability,
    snapshot: progress.snapshot,
    stale: progress.stale,
    online: engine.online,
  });
  const focus = shell.regionFocus;
  const navigate = useNavigate();
  const body = useRef<HTMLDivElement>(null);
  // The writer is about to be taken to the last open draft: drawing the library now would
  // only hold the page up on the way there.
  const listed = !shell.reopening;

  // The arc's overview follows the engine's pulls while the home is shown.
  const { refresh: refreshArc } = arc;
  useEffect(() => {
    void refreshArc();
  }, [refreshArc, engine.lastPullAt]);

  return (
    <main className="library-home" aria-labelledby="library-home-heading">
      <header className="main-head">
        <h1 id="library-home-heading">Your desk</h1>
        <button
          type="button"
          className="btn btn--filled"
          data-new-button="true"
          aria-haspopup="menu"
          disabled={!ready}
          onClick={(event) => shell.openNew(event.currentTarget)}
        >
          New
        </button>
      </header>
      <div className="library-home__body" ref={body}>
        {engine.error ? (
          <p className="banner banner--error" role="alert">
            {engine.error}
          </p>
        ) : null}
        <LazyProgressRegion
          view={progressView}
          setGoal={progress.setGoal}
          archiveGoal={progress.archiveGoal}
          onSay={shell.saySentence}
          focusToken={focus?.region === "progress" ? focus.token : null}
        />
        {listed && ready && lists.main.length === 0 && lists.archived.length === 0 ? (
          <div className="library-home__empty">
            <p>Nothing here yet.</p>
            <p className="meta">
              Press <strong>New</strong> ({shortcutLabel("N")}) to start a poem, a story or a book. It is saved on this
              machine as you write, and sent to Lumeno when you are online.
            </p>
          </div>
        ) : null}
        {listed ? <HomeList drafts={lists.main} gone={shell.gone} scroller={body} /> : null}
        {listed && lists.archived.length > 0 ? (
          <section className="library-home__archived">
            <button
              type="button"
              className="text-button"
              aria-expanded={archivedOpen}
              onClick={() => setArchivedOpen((open) => !open)}
            >
              {`Archived · ${lists.archived.length}`}
            </button>
            {archivedOpen ? <HomeList drafts={lists.archived} gone={shell.gone} scroller={body} label="Archived" /> : null}
          </section>
        ) : null}
        <LazyArcRegion
          view={arcView(arc)}
          reports={arc.overview?.reports ?? []}
          pending={shell.arc.pending}
          refusal={shell.arc.refusal}
          inertReason={arcInertReason(engine.online, arc.capability)}
          onAsk={shell.arc.ask}
          onOpenReport={(id) => navigate(`/arc/${id}`)}
          focusToken={focus?.region === "arc" ? focus.token : null}
        />
      </div>
      <StatusLine sentence={shell.sentence} online={engine.online} />
    </main>
  );
}

/// Only the rows near the view are drawn (see useRowsNearView.ts), and a row is drawn again only
/// when its draft's record changes (a stored record is never changed in place, so a changed
/// draft is a new object): a library of a thousand drafts that gains a few costs a few rows,
/// not a thousand. The shell's gone flows and the router's navigation change with every change
/// of the library, so rows reach them through handles that stay the same.
function HomeList({ drafts, gone, scroller, label }: { drafts: readonly LocalDocument[]; gone: ShellGone; scroller: RefObject<HTMLElement | null>; label?: string }) {
  const rest = useRef<HTMLLIElement>(null);
  const near = useRowsNearView(drafts.length, scroller, rest);
  const { shown } = near;
  const navigate = useNavigate();
  const latest = useRef({ gone, navigate });
  useLayoutEffect(() => {
    latest.current = { gone, navigate };
  });
  const open = useCallback((localId: string) => latest.current.navigate(deskPath(localId)), []);
  const keep = useCallback((draft: LocalDocument) => latest.current.gone.keep(draft), []);
  const remove = useCallback((draft: LocalDocument) => latest.current.gone.remove(draft), []);
  if (drafts.length === 0) return null;
  return (
    <ul className="home-list" aria-label={label}>
      {drafts.slice(0, shown).map((draft) => (
        <HomeRow key={draft.localId} draft={draft} goneBusy={gone.busy} open={open} keep={keep} remove={remove} />
      ))}
      {shown < drafts.length ? <RowsRest ref={rest} className="home-list__rest" rows={near} /> : null}
    </ul>
  );
}

interface HomeRowProps {
  draft: LocalDocument;
  goneBusy: boolean;
  open: (localId: string) => void;
  keep: (draft: LocalDocument) => void;
  remove: (draft: LocalDocument) => void;
}

const HomeRow = memo(function HomeRow({ draft, goneBusy, open, keep, remove }: HomeRowProps) {
  const title = displayTitle(draft);
  const isGone = isGoneOnServer(draft);
  const state = displaySyncState(draft);
  const today = useToday();
  return (
    <li className="home-row">
      <button type="button" className="home-row__main" onClick={() => open(draft.localId)}>
        <span className="home-row__title">{title}</span>
        <span className="home-row__preview">
          {isGone ? GONE_MARKER : firstLinePreview(writerText(draft), PREVIEW_WIDTH)}
        </span>
        <span className="home-row__time meta">{editTimeLabel(draft.editedAt, today)}</span>
        <span className="home-row__chip">{state === "synced" ? null : <SyncChip state={state} />}</span>
      </button>
      {isGone ? (
        <div className="home-row__gone">
          <button
            type="button"
            className="text-button"
            aria-label={`Keep as a new piece: ${title}`}
            disabled={goneBusy}
            onClick={() => keep(draft)}
          >
            Keep as a new piece
          </button>
          <button
            type="button"
            className="text-button"
            aria-label={`Delete from this desk: ${title}`}
            disabled={goneBusy}
            onClick={() => remove(draft)}
          >
            Delete from this desk…
          </button>
        </div>
      ) : null}
    </li>
  );
});
