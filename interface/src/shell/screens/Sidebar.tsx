/// The sidebar: the writer's books, loose drafts, set-aside items and drafts in Trash, the
/// connection, and signing out.

import { useEffect, useMemo, useRef, useState } from "react";
import { useNavigate } from "react-router-dom";
import { shortcutLabel, type Project } from "../../contract";
import { usePrefs } from "../../desktop/usePrefs";
import { useAuth, useCapability } from "../../session";
import type { LocalDocument } from "../../writing-core";
import { useEngine } from "../../writing-core/provider";
import { TRASH_TEXT, bookErrorSentence, regroupLibrary, setAsideCount, type LibraryGrouping } from "../../screen-kit";
import { useDrawnAfterReopen } from "../../screen-kit/useDrawnAfterReopen";
import type { HandOver } from "../library";
import { useProjects, useTrash } from "../library";
import { BookRow } from "./BookRow";
import { DraftRowList, type DraftListActions } from "./DraftRowList";
import { deskPath, projectPath } from "./paths";
import { bookMenuItems, draftMenuItems, goneDraftMenuItems, trashedDraftMenuItems, type MenuConditions } from "./sidebarMenus";
import { SignOutConfirmation } from "./SignOutConfirmation";

export interface SidebarProps {
  readonly activeLocalId: string | null;
  readonly activeProjectId: number | null;
  readonly onRequestRename: (localId: string) => void;
  readonly onShowVersions: (localId: string) => void;
  readonly onDeletePiece: (draft: LocalDocument) => void;
  readonly onDeleteProject: (book: Project) => void;
  readonly onRestoreTrashed: (draft: LocalDocument) => void;
  readonly onKeepGone: (draft: LocalDocument) => void;
  readonly onDeleteGone: (draft: LocalDocument) => void;
  readonly goneBusy: boolean;
  /// `/trash` is the route.
  readonly trashOpen: boolean;
  readonly onOpenNew: (anchor: HTMLElement) => void;
  /// The open desk page's hand-over of a draft, so moving the open draft commits its words first.
  readonly handOverFor?: (localId: string) => HandOver | null;
  /// Told after a row opened its draft, so the caret can go into the page.
  readonly onOpenedDraft?: (localId: string) => void;
  /// The shell is about to take the writer to the last open draft: the rows wait for its desk.
  readonly reopening?: boolean;
}

const ARCHIVE_FAILED = "That change could not be saved on this device.";
const MOVE_FAILED = "That piece could not be moved.";
const BOOK_FAILED = "That book could not be changed.";

interface SignOutState {
  readonly flushing: boolean;
  readonly flushFailed: boolean;
}

export function Sidebar(props: SidebarProps) {
  const { activeLocalId, activeProjectId, goneBusy, trashOpen, onOpenNew } = props;
  const engine = useEngine();
  const { signOut } = useAuth();
  const projectsCapability = useCapability("projects");
  const deleteCapability = useCapability("delete");
  const projects = useProjects();
  const trash = useTrash();
  const { prefs, setPrefs } = usePrefs();
  const navigate = useNavigate();
  const [setAsideOpen, setSetAsideOpen] = useState(false);
  const [note, setNote] = useState<string | null>(null);
  const [signOutAsk, setSignOutAsk] = useState<SignOutState | null>(null);
  const rowsDrawn = useDrawnAfterReopen(props.reopening ?? false);

  // Each change of the library regroups from the last grouping, so the draft being typed into
  // costs its own group at each commit rather than a pass over every draft.
  const grouping = useRef<LibraryGrouping | null>(null);
  const groups = useMemo(() => {
    const input = {
      documents: engine.documents,
      projectsCapability,
      activeBooks: projects.active,
      setAsideBooks: projects.archived,
      positions: projects.positions,
    };
    const made = regroupLibrary(grouping.current, input);
    grouping.current = { input, groups: made };
    return made;
  }, [engine.documents, projectsCapability, projects.active, projects.archived, projects.positions]);
  const libraryBox = useRef<HTMLDivElement>(null);
  const expandedIds = prefs.expandedProjectIds;
  const { ensurePositions } = projects;

  useEffect(() => {
    for (const group of groups.projects) {
      if (expandedIds.includes(group.project.id)) void ensurePositions(group.project);
    }
    // Cheap to repeat: a book is loaded again only when it changed since its last load.
  }, [groups.projects, expandedIds, ensurePositions]);

  const conditions: MenuConditions = {
    projects: projectsCapability,
    delete: deleteCapability,
    online: engine.online,
    trashServed: trash.served,
  };
  const goneCount = groups.gone;

  const openDraft = (draft: LocalDocument) => {
    navigate(deskPath(draft.localId));
    props.onOpenedDraft?.(draft.localId);
  };
  const openBook = (book: Project) => navigate(projectPath(book.id));

  const toggleDraftAside = (draft: LocalDocument) => {
    setNote(null);
    engine.archive(draft.localId, !draft.archivedAt).catch(() => setNote(ARCHIVE_FAILED));
  };
  const moveDraft = (draft: LocalDocument, bookId: number | null) => {
    setNote(null);
    if (draft.id === null) return;
    const handOver = draft.localId === activeLocalId ? (props.handOverFor?.(draft.localId) ?? null) : null;
    projects.movePiece(draft.id, bookId, draft.projectId, handOver).catch((error: unknown) => setNote(bookErrorSentence(error) ?? MOVE_FAILED));
  };
  const toggleBookAside = (book: Project) => {
    setNote(null);
    projects.archiveProject(book.id, book.archivedAt === null).catch((error: unknown) => setNote(bookErrorSentence(error) ?? BOOK_FAILED));
  };
  const toggleExpanded = (book: Project) => {
    const next = expandedIds.includes(book.id) ? expandedIds.filter((id) => id !== book.id) : [...expandedIds, book.id];
    setPrefs({ expandedProjectIds: next });
  };

  const requestSignOut = () => {
    setNote(null);
    if (engine.waitingToSend > 0 || goneCount > 0) setSignOutAsk({ flushing: false, flushFailed: false });
    else void signOut();
  };
  const syncFirst = async () => {
    setSignOutAsk({ flushing: true, flushFailed: false });
    let stillWaiting: boolean;
    try {
      await engine.flush();
      // A flush that could not reach the service still ends normally; what is left queued says
      // whether the words went up.
      stillWaiting = (await engine.countWaiting()) > 0;
    } catch {
      stillWaiting = true;
    }
    if (stillWaiting) {
      setSignOutAsk({ flushing: false, flushFailed: true });
      return;
    }
    await signOut();
  };

  // Each list keeps one actions record for the sidebar's life; the actions read the sidebar's
  // latest state through `live`, so a row renders again only when its own draft, its place or
  // its menu's inputs change, not for every change anywhere in the library.
  const live = useRef({ props, openDraft, moveDraft, toggleDraftAside, conditions, books: projects.active });
  live.current = { props, openDraft, moveDraft, toggleDraftAside, conditions, books: projects.active };
  const rowActions = useMemo(() => {
    const open = (draft: LocalDocument) => live.current.openDraft(draft);
    const nothing = () => undefined;
    const draft: DraftListActions["draft"] = {
      open,
      rename: (doc) => live.current.props.onRequestRename(doc.localId),
      setAside: (doc) => live.current.toggleDraftAside(doc),
      menuItems: (doc) => {
        const { props: now, books, conditions: can } = live.current;
        return draftMenuItems(doc, books, can, {
          open: () => open(doc),
          rename: () => now.onRequestRename(doc.localId),
          moveTo: (bookId) => live.current.moveDraft(doc, bookId),
          toggleSetAside: () => live.current.toggleDraftAside(doc),
          showVersions: () => now.onShowVersions(doc.localId),
          delete: () => now.onDeletePiece(doc),
        });
      },
    };
    const gone: DraftListActions["gone"] = {
      open,
      rename: nothing,
      setAside: nothing,
      menuItems: (doc) =>
        goneDraftMenuItems({
          open: () => open(doc),
          keep: () => live.current.props.onKeepGone(doc),
          remove: () => live.current.props.onDeleteGone(doc),
          busy: live.current.props.goneBusy,
        }),
    };
    const trashed: DraftListActions["trashed"] = {
      open,
      rename: nothing,
      setAside: nothing,
      menuItems: (doc) =>
        trashedDraftMenuItems(doc, live.current.conditions.online, {
          open: () => open(doc),
          restore: () => live.current.props.onRestoreTrashed(doc),
        }),
    };
    const actions: DraftListActions = { draft, gone, trashed };
    return actions;
  }, []);
  const menuInputs = useMemo(
    () => ({ projectsCapability, deleteCapability, online: engine.online, trashServed: trash.served, books: projects.active, goneBusy }),
    [projectsCapability, deleteCapability, engine.online, trash.served, projects.active, goneBusy],
  );

  const draftRows = (drafts: readonly LocalDocument[], trashed = false) =>
    rowsDrawn ? (
      <DraftRowList
        drafts={drafts}
        scroller={libraryBox}
        activeLocalId={activeLocalId}
        trashed={trashed}
        actions={rowActions}
        menuInputs={menuInputs}
      />
    ) : null;

  const bookMenu = (book: Project) =>
    bookMenuItems(book, conditions, {
      open: () => openBook(book),
      rename: () => navigate(`${projectPath(book.id)}?rename=1`),
      toggleSetAside: () => toggleBookAside(book),
      delete: () => props.onDeleteProject(book),
    });

  const asideCount = setAsideCount(groups);
  const nothingListed =
    engine.status === "ready" && groups.projects.length === 0 && groups.trashed.length === engine.documents.length;
  const showTrash = trash.served || groups.trashed.length > 0;

  return (
    <nav className="sidebar" aria-label="Your drafts">
      <div className="sidebar__head">
        <button type="button" className="sidebar__home" title="Your desk" onClick={() => navigate("/")}>
          Lumeno
        </button>
        <button
          type="button"
          className="btn btn--small"
          data-new-button="true"
          aria-haspopup="menu"
          title={`New (${shortcutLabel("N")})`}
          disabled={engine.status !== "ready"}
          onClick={(event) => onOpenNew(event.currentTarget)}
        >
          New
        </button>
      </div>

      <div className="sidebar__library" ref={libraryBox}>
        {groups.projects.length > 0 ? (
          <section className="sidebar__group">
            <h2 className="label">Books</h2>
            <ul className="sidebar__rows">
              {groups.projects.map(({ project, pieces }) => (
                <BookRow
                  key={project.id}
                  book={project}
                  expanded={expandedIds.includes(project.id)}
                  selected={project.id === activeProjectId}
                  menuItems={bookMenu(project)}
                  onToggle={() => toggleExpanded(project)}
                  onOpen={() => openBook(project)}
                >
                  {pieces.length > 0 ? draftRows(pieces) : null}
                </BookRow>
              ))}
            </ul>
          </section>
        ) : null}

        {groups.loose.length > 0 || groups.looseAlways ? (
          <section className="sidebar__group">
            <h2 className="label">Loose drafts</h2>
            <ul className="sidebar__rows">{draftRows(groups.loose)}</ul>
          </section>
        ) : null}

        {asideCount > 0 ? (
          <section className="sidebar__group">
            <button type="button" className="sidebar__toggle" aria-expanded={setAsideOpen} onClick={() => setSetAsideOpen((open) => !open)}>
              {`Set aside · ${asideCount}`}
            </button>
            {setAsideOpen ? (
              <ul className="sidebar__rows" aria-label="Set aside">
                {groups.setAside.projects.map((book) => (
                  <BookRow
                    key={book.id}
                    book={book}
                    expanded={false}
                    selected={book.id === activeProjectId}
                    menuItems={bookMenu(book)}
                    onToggle={() => openBook(book)}
                    onOpen={() => openBook(book)}
                  />
                ))}
                {draftRows(groups.setAside.pieces)}
              </ul>
            ) : null}
          </section>
        ) : null}

        {nothingListed ? <p className="meta sidebar__empty">No drafts yet</p> : null}

        {showTrash ? (
          <section className="sidebar__group">
            {trash.served ? (
              <button
                type="button"
                className="sidebar__trash"
                aria-current={trashOpen ? "page" : undefined}
                onClick={() => navigate("/trash")}
              >
                {trash.count === null ? TRASH_TEXT.title : TRASH_TEXT.buttonWithCount(trash.count)}
              </button>
            ) : (
              <h2 className="label">{TRASH_TEXT.title}</h2>
            )}
            {groups.trashed.length > 0 ? (
              <ul className="sidebar__rows">{draftRows(groups.trashed, true)}</ul>
            ) : null}
          </section>
        ) : null}
      </div>

      {note === null ? null : (
        <p className="sidebar__note" role="alert">
          {note}
        </p>
      )}

      <div className="sidebar__foot">
        <span className="meta">{engine.online ? "Online" : "Offline"}</span>
        <button type="button" className="text-button" onClick={requestSignOut}>
          Sign out
        </button>
      </div>
      {signOutAsk === null ? null : (
        <SignOutConfirmation
          waiting={engine.waitingToSend}
          gone={goneCount}
          flushing={signOutAsk.flushing}
          flushFailed={signOutAsk.flushFailed}
          onSyncFirst={() => void syncFirst()}
          onSignOut={() => void signOut()}
          onCancel={() => setSignOutAsk(null)}
        />
      )}
    </nav>
  );
}
