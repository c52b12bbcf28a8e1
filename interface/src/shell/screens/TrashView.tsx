/// The Trash (`/trash`): the drafts and books in the service's Trash, each restored or deleted
/// forever from here.

import { useEffect, useId, useRef, useState, type RefObject } from "react";
import { useDeskApi } from "../../session";
import { useEngine } from "../../writing-core/provider";
import {
  ConfirmDialog,
  TRASH_TEXT,
  looseRestoreSentence,
  purgeFailure,
  purgeQuestion,
  reachSentence,
  restoreFailure,
  type TrashBookRow,
  type TrashRow,
} from "../../screen-kit";
import { serviceHostName } from "../../screen-kit/serviceHost";
import { RowsRest } from "../../screen-kit/RowsRest";
import { useRowsNearView } from "../../screen-kit/useRowsNearView";
import { purgeBook, purgeTrashedDraft, restoreBookFromTrash, restoreDraftFromTrash, useProjects, useTrash } from "../library";
import { useShellContext } from "../../screen-kit/shellContext";
import { StatusLine } from "../../screen-kit/status";

const NEEDS_CONNECTION = "Needs a connection";
const RESTORED = "Restored.";

interface PageNotice {
  readonly text: string;
  readonly tone: "polite" | "alert";
  readonly restoreBookId: number | null;
  /// Moves on every notice set, so the same sentence said twice takes focus again.
  readonly serial: number;
}

interface PurgeAsk {
  readonly row: TrashRow;
  readonly error: string | null;
}

/// A book row for restoring a book the listing may not show (a notice's restore-book id).
function bookRowFor(rows: readonly TrashRow[], id: number): TrashBookRow {
  const listed = rows.find((row): row is TrashBookRow => row.type === "book" && row.id === id);
  return listed ?? { type: "book", id, title: "", kind: "poem_collection", meta: "", pieceCount: 0, deletedAt: "" };
}

export function TrashView() {
  const shell = useShellContext();
  const engine = useEngine();
  const client = useDeskApi();
  const trash = useTrash();
  const projects = useProjects();
  const headingId = useId();
  const noticeRef = useRef<HTMLDivElement>(null);
  const bodyRef = useRef<HTMLDivElement>(null);
  const serial = useRef(0);
  const [notice, setNotice] = useState<PageNotice | null>(null);
  const [busy, setBusy] = useState(false);
  const busyNow = useRef(false);
  const [purge, setPurge] = useState<PurgeAsk | null>(null);
  const online = engine.online;
  const { refresh } = trash;

  useEffect(() => {
    void refresh();
  }, [refresh]);

  useEffect(() => {
    if (notice !== null) noticeRef.current?.focus({ preventScroll: true });
  }, [notice]);

  const say = (text: string, tone: PageNotice["tone"], restoreBookId: number | null = null) => {
    serial.current += 1;
    setNotice({ text, tone, restoreBookId, serial: serial.current });
  };

  /// Runs one restore or purge at a time; a second started meanwhile is ignored.
  const exclusive = async (flow: () => Promise<void>) => {
    if (busyNow.current) return;
    busyNow.current = true;
    setBusy(true);
    try {
      await flow();
    } finally {
      busyNow.current = false;
      setBusy(false);
    }
  };

  const restore = (row: TrashRow) => {
    const trashEngine = engine.trashEngine();
    if (trashEngine === null) return;
    void exclusive(async () => {
      setNotice(null);
      let sentence: string | null = null;
      try {
        if (row.type === "draft") {
          const restored = await restoreDraftFromTrash(client, trashEngine, row.id);
          sentence = looseRestoreSentence(row.inBook, restored);
        } else {
          await restoreBookFromTrash(client, trashEngine, row.id);
        }
      } catch (error) {
        const failure = restoreFailure(error, row);
        say(failure?.sentence ?? reachSentence(error), "alert", failure?.restoreBookId ?? null);
        await trash.refresh();
        return;
      }
      trash.clearMovedFor({ type: row.type, id: row.id });
      say(sentence ?? RESTORED, "polite");
      await trash.refresh();
      await projects.refresh();
    });
  };

  const confirmPurge = () => {
    const trashEngine = engine.trashEngine();
    if (purge === null || trashEngine === null) return;
    const { row } = purge;
    void exclusive(async () => {
      setPurge({ row, error: null });
      let kept: boolean;
      try {
        kept =
          row.type === "draft"
            ? (await purgeTrashedDraft(client, trashEngine, row.id, row.rev)).kept
            : (await purgeBook(client, trashEngine, row.id)).kept > 0;
      } catch (error) {
        const sentence = purgeFailure(error, row);
        if (sentence === null) {
          setPurge({ row, error: reachSentence(error) });
          return;
        }
        setPurge(null);
        say(sentence, "alert");
        await trash.refresh();
        return;
      }
      trash.clearMovedFor({ type: row.type, id: row.id });
      setPurge(null);
      say(kept ? TRASH_TEXT.deletedForeverKept : TRASH_TEXT.deletedForever, "polite");
      await trash.refresh();
      await projects.refresh();
    });
  };

  const inert = !online || busy;
  const question = purge === null ? null : purgeQuestion(purge.row);

  return (
    <main className="trash-view" aria-labelledby={headingId}>
      <div className="trash-view__body" ref={bodyRef}>
        <h1 id={headingId}>{TRASH_TEXT.title}</h1>
        <p className="meta">{TRASH_TEXT.lead}</p>
        {notice === null ? null : (
          <div
            ref={noticeRef}
            tabIndex={-1}
            className={`trash-view__notice${notice.tone === "alert" ? " trash-view__notice--alert" : ""}`}
            role={notice.tone === "alert" ? "alert" : "status"}
          >
            <span>{notice.text}</span>
            {notice.restoreBookId === null ? null : (
              <button
                type="button"
                className="text-button"
                disabled={inert}
                title={online ? undefined : NEEDS_CONNECTION}
                onClick={() => restore(bookRowFor(trash.rows, notice.restoreBookId!))}
              >
                {TRASH_TEXT.restoreBook}
              </button>
            )}
          </div>
        )}
        {online ? null : <p className="meta">{NEEDS_CONNECTION}</p>}
        {trash.rows.length === 0 ? (
          <EmptyTrash status={trash.status} online={online} onRetry={() => void trash.refresh()} />
        ) : (
          <TrashList rows={trash.rows} scroller={bodyRef} inert={inert} online={online} restore={restore} askPurge={(row) => setPurge({ row, error: null })} />
        )}
      </div>
      <ConfirmDialog
        open={purge !== null}
        title={question?.question ?? ""}
        confirmLabel={TRASH_TEXT.deleteForever}
        cancelLabel="Cancel"
        busy={busy}
        onConfirm={confirmPurge}
        onCancel={() => {
          if (!busyNow.current) setPurge(null);
        }}
      >
        <p>{question?.rest}</p>
        {purge?.error ? (
          <p className="error-line" role="alert">
            {purge.error}
          </p>
        ) : null}
      </ConfirmDialog>
      <StatusLine sentence={shell.sentence} online={online} />
    </main>
  );
}

interface TrashListProps {
  readonly rows: readonly TrashRow[];
  /// The element the list scrolls in.
  readonly scroller: RefObject<HTMLElement | null>;
  readonly inert: boolean;
  readonly online: boolean;
  readonly restore: (row: TrashRow) => void;
  readonly askPurge: (row: TrashRow) => void;
}

/// The rows in Trash. A writer who trashed thousands of drafts would otherwise have every row
/// drawn at once, so only the rows near the view are (see useRowsNearView.ts).
function TrashList({ rows, scroller, inert, online, restore, askPurge }: TrashListProps) {
  const rest = useRef<HTMLLIElement>(null);
  const near = useRowsNearView(rows.length, scroller, rest);
  const { shown } = near;
  return (
    <ul className="trash-list">
      {rows.slice(0, shown).map((row) => (
        <li key={`${row.type}:${row.id}`} className="trash-row">
          <div className="trash-row__text">
            <span className="trash-row__title">{row.title}</span>
            <span className="meta">{row.meta}</span>
            {row.type === "draft" && row.bookInTrash ? <span className="meta">{TRASH_TEXT.bookInTrashNote(row.word)}</span> : null}
          </div>
          <div className="trash-row__actions">
            <button
              type="button"
              className="btn btn--small"
              aria-label={TRASH_TEXT.restoreName(row.title)}
              disabled={inert}
              title={online ? undefined : NEEDS_CONNECTION}
              onClick={() => restore(row)}
            >
              {TRASH_TEXT.restore}
            </button>
            <button
              type="button"
              className="text-button"
              aria-label={TRASH_TEXT.deleteForeverName(row.title)}
              disabled={inert}
              title={online ? undefined : NEEDS_CONNECTION}
              onClick={() => askPurge(row)}
            >
              {TRASH_TEXT.deleteForever}
            </button>
          </div>
        </li>
      ))}
      {shown < rows.length ? <RowsRest ref={rest} className="trash-list__rest" rows={near} /> : null}
    </ul>
  );
}

function EmptyTrash({ status, online, onRetry }: { status: string; online: boolean; onRetry: () => void }) {
  if (status === "loading") return <span className="busy" role="status" aria-label="Loading" />;
  if (status === "failed") {
    return (
      <p className="trash-view__failed">
        {`Couldn't reach ${serviceHostName()}.`}{" "}
        <button type="button" className="text-button" disabled={!online} onClick={onRetry}>
          Try again
        </button>
      </p>
    );
  }
  if (status === "ready") return <p className="meta">{TRASH_TEXT.empty}</p>;
  return null;
}
