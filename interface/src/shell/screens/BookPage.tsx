/// A book's page: its details, its export, the ordered register of its pieces, adding a piece,
/// and setting the book aside or bringing it back.

import { useContext, useEffect, useId, useRef, useState, type FormEvent } from "react";
import { useLocation, useNavigate } from "react-router-dom";
import { bookKindLabel, type Piece, type Project } from "../../contract";
import {
  EXPORT_BLOCKED_REASON,
  EXPORT_FAILED_SENTENCE,
  EXPORT_FORMAT_NAMES,
  EXPORT_FORMATS,
  exportGate as exportGateFor,
  exportResultSentence,
  type ExportFormat,
} from "../../desktop/export";
import { capabilityBlockReason, useCapability, useDeskApi } from "../../session";
import { useEngine } from "../../writing-core/provider";
import { bookErrorSentence, displayTitle } from "../../screen-kit";
import { useProjects, useTrash } from "../library";
import { useShellContext } from "../../screen-kit/shellContext";
import { StatusLine } from "../../screen-kit/status";
import { BookExportContext } from "./bookExport";
import { deskPath } from "./paths";
import { PieceRegister, type MoveHow } from "./PieceRegister";
import { reorderDecision, reorderIntent, sendReorder } from "./reorder";

export interface BookPageProps {
  readonly book: Project;
  readonly pieces: readonly Piece[];
  /// Loads the book's detail again.
  readonly onReload: () => Promise<void> | void;
}

const NEEDS_CONNECTION = "Needs a connection";
const DETAILS_FAILED = "Those details could not be saved.";
const ADD_FAILED = "That piece could not be added.";
const ARCHIVE_FAILED = "That project could not be changed.";

export function BookPage({ book, pieces, onReload }: BookPageProps) {
  const shell = useShellContext();
  const engine = useEngine();
  const projects = useProjects();
  const trash = useTrash();
  const client = useDeskApi();
  const runExport = useContext(BookExportContext);
  const exportCapability = useCapability("export");
  const block = capabilityBlockReason(useCapability("projects"), engine.online, NEEDS_CONNECTION);
  const location = useLocation();
  const navigate = useNavigate();
  const prose = book.kind === "story";
  const noun = prose ? "chapter" : "poem";
  const body = useRef<HTMLDivElement>(null);
  const setAside = book.archivedAt !== null;
  const titleField = useRef<HTMLInputElement>(null);
  const ids = { title: useId(), description: useId(), add: useId() };

  const [title, setTitle] = useState(book.title);
  const [description, setDescription] = useState(book.description);
  const [savingDetails, setSavingDetails] = useState(false);
  const [detailsError, setDetailsError] = useState<string | null>(null);
  const [exporting, setExporting] = useState<ExportFormat | null>(null);
  const [workingTitle, setWorkingTitle] = useState("");
  const [adding, setAdding] = useState(false);
  const [addError, setAddError] = useState<string | null>(null);
  const [archiving, setArchiving] = useState(false);
  const [shown, setShown] = useState<readonly Piece[]>(pieces);
  const [reordering, setReordering] = useState(false);
  const reorderRunning = useRef(false);
  const [announcement, setAnnouncement] = useState("");

  useEffect(() => {
    setTitle(book.title);
    setDescription(book.description);
  }, [book.title, book.description]);
  useEffect(() => setShown(pieces), [pieces]);
  useEffect(() => {
    if (new URLSearchParams(location.search).get("rename") === "1") titleField.current?.focus();
  }, [location.search]);

  const saveDetails = async (event: FormEvent) => {
    event.preventDefault();
    if (savingDetails) return;
    setSavingDetails(true);
    setDetailsError(null);
    try {
      await projects.updateProject(book.id, { title, description });
    } catch (error) {
      setTitle(book.title);
      setDescription(book.description);
      setDetailsError(bookErrorSentence(error) ?? DETAILS_FAILED);
      return;
    } finally {
      setSavingDetails(false);
    }
    await onReload();
  };

  const exportGate = exportGateFor(exportCapability, engine.online, shown.length > 0, EXPORT_BLOCKED_REASON);
  const startExport = async (format: ExportFormat) => {
    if (runExport === null || !exportGate.canExport || exporting !== null) return;
    setExporting(format);
    try {
      const result = await runExport({ kind: "project", id: book.id, title }, format, async () => {
        await shell.bus.runAsync("save-now");
        return client.exportProject(book.id, format);
      });
      const said = exportResultSentence(result);
      if (said !== null) shell.saySentence(said);
    } catch {
      shell.saySentence({ text: EXPORT_FAILED_SENTENCE, tone: "alert" });
    } finally {
      setExporting(null);
    }
  };

  const addPiece = async () => {
    if (adding || block !== null) return;
    setAdding(true);
    setAddError(null);
    const trimmed = workingTitle.trim();
    try {
      await projects.createPiece(book.id, trimmed === "" ? undefined : { title: trimmed });
    } catch (error) {
      setAddError(bookErrorSentence(error) ?? ADD_FAILED);
      return;
    } finally {
      setAdding(false);
    }
    setWorkingTitle("");
    await onReload();
  };

  const toggleArchived = async () => {
    if (archiving || block !== null) return;
    setArchiving(true);
    try {
      await projects.archiveProject(book.id, !setAside);
    } catch (error) {
      shell.saySentence({ text: bookErrorSentence(error) ?? ARCHIVE_FAILED, tone: "alert" });
      return;
    } finally {
      setArchiving(false);
    }
    await onReload();
  };

  const move = (from: number, to: number, how: MoveHow) => {
    const decision = reorderDecision(
      reorderIntent(
        shown.map((piece) => piece.id),
        from,
        to,
      ),
      block,
      reorderRunning.current,
    );
    if (decision.kind === "none") return;
    if (decision.kind === "inert") {
      shell.saySentence({ text: decision.reason, tone: "alert" });
      return;
    }
    const { intent } = decision;
    const previous = shown;
    const byId = new Map(previous.map((piece) => [piece.id, piece]));
    const next = intent.orderedDraftIds.map((id) => byId.get(id)!);
    reorderRunning.current = true;
    setReordering(true);
    void sendReorder({
      show: () => {
        setShown(next);
        if (how === "keyboard") {
          setAnnouncement(`${displayTitle(previous[from]!)} moved to ${intent.position} of ${intent.count}.`);
        }
      },
      send: () => projects.reorderPieces(book.id, intent.orderedDraftIds),
      settle: (reply) => setShown(reply),
      restore: () => setShown(previous),
      reload: () => void onReload(),
      say: (text) => shell.saySentence({ text, tone: "alert" }),
      sentenceFor: bookErrorSentence,
    }).finally(() => {
      reorderRunning.current = false;
      setReordering(false);
    });
  };

  const openPiece = (serverId: number) => {
    const local = engine.documents.find((doc) => doc.id === serverId);
    if (local) navigate(deskPath(local.localId));
  };

  const trashButton = trash.served ? (
    <button
      type="button"
      className="text-button"
      disabled={!engine.online || shell.trash.busy}
      title={engine.online ? undefined : NEEDS_CONNECTION}
      onClick={() => shell.trash.trashBook(book)}
    >
      Move to Trash
    </button>
  ) : null;
  const blockNote = block === null ? null : <span className="meta book-page__block">{block}</span>;

  return (
    <main className="book-page" aria-labelledby={`${ids.title}-heading`}>
      <header className="book-page__masthead">
        <h1 id={`${ids.title}-heading`}>{book.title}</h1>
        <span className="tag">{bookKindLabel(book.kind)}</span>
        {setAside ? <span className="meta"> · Archived</span> : null}
      </header>

      <div className="book-page__body" ref={body}>
        {setAside ? (
          <section className="book-page__aside">
            <p>This book is set aside — its pieces stay readable, and restoring it puts it back on the desk.</p>
            <button type="button" className="btn" disabled={block !== null || archiving} onClick={() => void toggleArchived()}>
              Restore book
            </button>
            {trashButton}
            {blockNote}
          </section>
        ) : null}

        <form className="book-page__details" aria-label="Book title" onSubmit={(event) => void saveDetails(event)}>
          <div className="field">
            <label className="field__label" htmlFor={ids.title}>
              Book title
            </label>
            <input
              ref={titleField}
              id={ids.title}
              className="field__input"
              maxLength={200}
              value={title}
              disabled={block !== null}
              onChange={(event) => setTitle(event.target.value)}
            />
          </div>
          <div className="field">
            <label className="field__label" htmlFor={ids.description}>
              Description <span className="field__optional">(optional)</span>
            </label>
            <textarea
              id={ids.description}
              className="field__input book-page__description"
              maxLength={2_000}
              rows={2}
              placeholder={prose ? "What is this story about?" : "What holds this collection together?"}
              value={description}
              disabled={block !== null}
              onChange={(event) => setDescription(event.target.value)}
            />
          </div>
          {detailsError === null ? null : (
            <p className="error-line" role="alert">
              {detailsError}
            </p>
          )}
          <div className="book-page__row">
            <button type="submit" className="btn" disabled={block !== null || savingDetails} aria-busy={savingDetails}>
              {savingDetails ? "Saving…" : "Save details"}
            </button>
            {blockNote}
          </div>
        </form>

        {runExport !== null && shown.length > 0 ? (
          <section className="book-page__export" aria-label="Export">
            <p className="label">Export</p>
            <div className="book-page__row">
              {EXPORT_FORMATS.map((format) => (
                <button
                  key={format}
                  type="button"
                  className="btn btn--small"
                  disabled={!exportGate.canExport || exporting !== null}
                  aria-busy={exporting === format}
                  onClick={() => void startExport(format)}
                >
                  {exporting === format ? "Saving…" : EXPORT_FORMAT_NAMES[format]}
                </button>
              ))}
              {exportGate.reason === null ? null : <span className="meta">{exportGate.reason}</span>}
            </div>
          </section>
        ) : null}

        <PieceRegister
          heading={prose ? "Chapters" : "Poems in this collection"}
          pieces={shown}
          documents={engine.documents}
          scroller={body}
          emptySentence={`Nothing filed here yet. Add the first ${noun} below, or move a loose draft in from the desk.`}
          disabled={block !== null || reordering}
          onOpen={openPiece}
          onMove={move}
        />

        <section className="book-page__add" aria-label={`Add a ${noun}`}>
          <p className="label">{`Add a ${noun}`}</p>
          <div className="field">
            <label className="field__label" htmlFor={ids.add}>
              Working title <span className="field__optional">(optional)</span>
            </label>
            <input
              id={ids.add}
              className="field__input"
              maxLength={200}
              placeholder={prose ? "e.g., Chapter Three" : "e.g., Nocturne II"}
              value={workingTitle}
              disabled={block !== null}
              onChange={(event) => setWorkingTitle(event.target.value)}
              onKeyDown={(event) => {
                if (event.key !== "Enter") return;
                event.preventDefault();
                void addPiece();
              }}
            />
          </div>
          {addError === null ? null : (
            <p className="error-line" role="alert">
              {addError}
            </p>
          )}
          <div className="book-page__row">
            <button type="button" className="btn" disabled={block !== null || adding} aria-busy={adding} onClick={() => void addPiece()}>
              {adding ? "Adding…" : `Add ${noun} →`}
            </button>
            {blockNote}
          </div>
        </section>

        {setAside ? null : (
          <section className="book-page__aside">
            <p>{`Done with this book for now? Setting it aside keeps every ${noun} and version — nothing is deleted.`}</p>
            <button type="button" className="btn" disabled={block !== null || archiving} onClick={() => void toggleArchived()}>
              Set book aside
            </button>
            {trashButton}
            {blockNote}
          </section>
        )}

        <p className="visually-hidden" aria-live="polite">
          {announcement}
        </p>
      </div>
      <StatusLine project={{ pieceCount: shown.length, editedAt: book.updatedAt }} sentence={shell.sentence} online={engine.online} />
    </main>
  );
}
