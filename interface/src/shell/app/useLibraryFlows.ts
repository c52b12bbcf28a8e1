/// The shell's book, trash, delete and gone-draft flows: each turns its outcome into one
/// sentence, moves the route only after the service has answered, and clears its busy flag
/// whether it succeeded or not.

import { useCallback, useMemo, useRef, useState } from "react";

import type { Project, ProjectKind } from "../../contract";
import type { DeskApiClient } from "../../session/deskApiClient";
import type { EngineContextValue } from "../../writing-core/provider/engineContext";
import type { LocalDocument } from "../../writing-core/records";
import { serviceCode } from "../../screen-kit/errorCodes";
import { looseRestoreSentence, reachSentence, restoreFailure } from "../../screen-kit/trashCopy";
import { trashWord, type TrashBookRow, type TrashDraftRow } from "../../screen-kit/trashRows";
import { displayTitle } from "../../screen-kit/titles";
import {
  bookExists,
  deleteDraftForever,
  deleteGoneCopy,
  deleteGoneSentence,
  filingSentence,
  handOverStopSentence,
  keepGoneAsNew,
  keepOutcomeSentence,
  keptSentence,
  LibraryFlowError,
  moveBookToTrash,
  moveDraftToTrash,
  restoreBookFromTrash,
  restoreDraftFromTrash,
  restoreFiling,
  type HandOverRegistry,
  type MovedTarget,
  type ProjectsState,
  type TrashState,
} from "../library";
import type { ShellSentence } from "../../screen-kit/shellContext";
import { deskPath } from "./useShellRoute";

export const ORDER_STALE_SENTENCE = "The order is out of date — reload and try again.";
export const BOOK_FAILED_SENTENCE = "The book could not be started. Your title is still here. Try again.";
export const DELETE_REFUSED_SENTENCE = "That could not be deleted. Nothing was removed; try again.";
export const KEPT_ON_DESK_SENTENCE = "Deleted forever. Its words are still on this desk.";
const RESOLVE_FIRST = "Resolve its unsent changes first.";
const DELETED_FOREVER = "This piece was deleted forever from Lumeno.";
const WORDS_STILL_HERE = " Its words are still on this desk.";
const UNTITLED_BOOK = "Untitled book";

export interface LibraryFlowDeps {
  client: DeskApiClient;
  engine: EngineContextValue;
  projects: ProjectsState;
  trash: TrashState;
  /// The open desk page's hand-over (`handOverEdits` over its editor): every flow that acts on
  /// the open draft hands its words over first and stops when that fails.
  registry: HandOverRegistry;
  navigate: (path: string, options?: { replace?: boolean }) => void;
  requestTitleFocus: (localId: string) => void;
  focusEditor: (localId: string) => void;
  saySentence: (sentence: ShellSentence) => void;
  /// The desk route's localId and the book route's id.
  routeLocalId: string | null;
  routeProjectId: number | null;
  /// The `books` capability is `available`.
  booksAvailable: boolean;
}

export type DeleteConfirmation =
  | { type: "draft"; draft: LocalDocument; busy: boolean; error: string | null }
  | { type: "book"; book: Project; pieceCount: number; busy: boolean; error: string | null };

export interface NewBookState {
  pending: boolean;
  error: string | null;
}

/// The Trash row a restore failure is worded for; only its type and word matter to the wording.
function draftRow(id: number, word: TrashDraftRow["word"], inBook: boolean): TrashDraftRow {
  return { type: "draft", id, title: "", word, meta: "", rev: 0, deletedAt: "", inBook, bookInTrash: false };
}

function bookRow(id: number): TrashBookRow {
  return { type: "book", id, title: "", kind: "story", meta: "", pieceCount: 0, deletedAt: "" };
}

export function useLibraryFlows(deps: LibraryFlowDeps) {
  // Flows outlive renders; each step reads the latest inputs.
  const live = useRef(deps);
  live.current = deps;

  const [trashBusy, setTrashBusy] = useState(false);
  const [goneBusy, setGoneBusy] = useState(false);
  const goneRunning = useRef(false);
  const [goneError, setGoneError] = useState<{ localId: string; text: string } | null>(null);
  const [deleteConfirmation, setDeleteConfirmation] = useState<DeleteConfirmation | null>(null);
  const [goneDelete, setGoneDelete] = useState<LocalDocument | null>(null);
  const [newBook, setNewBook] = useState<NewBookState | null>(null);

  const refreshBoth = async () => {
    const { projects, trash } = live.current;
    await Promise.all([projects.refresh(), trash.refresh()]);
  };

  const whileTrashBusy = async (flow: () => Promise<void>) => {
    setTrashBusy(true);
    try {
      await flow();
    } finally {
      setTrashBusy(false);
    }
  };

  const trashDraft = useCallback(
    (draft: LocalDocument) =>
      whileTrashBusy(async () => {
        const { client, engine, trash, projects, navigate } = live.current;
        const trashEngine = engine.trashEngine();
        if (trashEngine === null || draft.id === null) return;
        const wasOpen = live.current.routeLocalId === draft.localId;
        const wasInBook = draft.projectId !== null;
        try {
          const result = await moveDraftToTrash(client, trashEngine, draft.localId, live.current.registry.get(draft.localId));
          if (wasInBook) void projects.refresh();
          void trash.refresh();
          if (result.outcome === "trashed") {
            trash.showNotice({ kind: "moved", target: { type: "draft", id: result.draftId, wasInBook, word: trashWord(draft.kind, wasInBook) } });
          } else {
            trash.say(result.kept ? DELETED_FOREVER + WORDS_STILL_HERE : DELETED_FOREVER, "polite");
          }
          if (wasOpen && !(result.outcome === "gone" && result.kept)) navigate("/");
        } catch (error) {
          const code = error instanceof LibraryFlowError ? error.code : null;
          const said = code === "needs_resolving" ? RESOLVE_FIRST : handOverStopSentence(error, "trash_draft") ?? reachSentence(error);
          trash.say(said, "alert");
        }
      }),
    [],
  );

  const trashBook = useCallback(
    (book: Project) =>
      whileTrashBusy(async () => {
        const { client, engine, trash, navigate, registry, routeLocalId, routeProjectId } = live.current;
        const trashEngine = engine.trashEngine();
        if (trashEngine === null) return;
        const open = engine.documents.find((d) => d.localId === routeLocalId);
        const openInBook = open !== undefined && open.projectId === book.id;
        try {
          await moveBookToTrash(client, trashEngine, book.id, openInBook ? registry.get(open.localId) : null);
          await refreshBoth();
          trash.showNotice({ kind: "moved", target: { type: "book", id: book.id } });
          if (openInBook || routeProjectId === book.id) navigate("/");
        } catch (error) {
          trash.say(handOverStopSentence(error, "trash_book") ?? reachSentence(error), "alert");
        }
      }),
    [],
  );

  const undoMove = useCallback(
    (target: MovedTarget, noticeKey: number | null) =>
      whileTrashBusy(async () => {
        const { client, engine, trash } = live.current;
        const trashEngine = engine.trashEngine();
        if (trashEngine === null) return;
        try {
          if (target.type === "draft") {
            const restored = await restoreDraftFromTrash(client, trashEngine, target.id);
            const loose = looseRestoreSentence(target.wasInBook, restored);
            if (loose !== null) trash.say(loose, "polite");
            else if (noticeKey !== null) trash.clearNotice(noticeKey);
          } else {
            await restoreBookFromTrash(client, trashEngine, target.id);
            if (noticeKey !== null) trash.clearNotice(noticeKey);
          }
          await refreshBoth();
        } catch (error) {
          const row = target.type === "draft" ? draftRow(target.id, target.word, target.wasInBook) : bookRow(target.id);
          const failure = restoreFailure(error, row);
          trash.say(failure?.sentence ?? reachSentence(error), "alert", failure?.restoreBookId ?? null);
        }
      }),
    [],
  );

  const restoreBook = useCallback(
    (bookId: number, noticeKey: number | null) =>
      whileTrashBusy(async () => {
        const { client, engine, trash } = live.current;
        const trashEngine = engine.trashEngine();
        if (trashEngine === null) return;
        try {
          await restoreBookFromTrash(client, trashEngine, bookId);
          trash.clearMovedFor({ type: "book", id: bookId });
          if (noticeKey !== null) trash.clearNotice(noticeKey);
          await refreshBoth();
        } catch (error) {
          const failure = restoreFailure(error, bookRow(bookId));
          trash.say(failure?.sentence ?? reachSentence(error), "alert", failure?.restoreBookId ?? null);
        }
      }),
    [],
  );

  const restoreTrashed = useCallback(
    (draft: LocalDocument) =>
      whileTrashBusy(async () => {
        const { client, engine, trash } = live.current;
        const trashEngine = engine.trashEngine();
        if (trashEngine === null || draft.id === null) return;
        try {
          const restored = await restoreDraftFromTrash(client, trashEngine, draft.id);
          trash.clearMovedFor({ type: "draft", id: draft.id });
          const loose = looseRestoreSentence(draft.projectId !== null, restored);
          if (loose !== null) trash.say(loose, "polite");
          await refreshBoth();
        } catch (error) {
          const inBook = draft.projectId !== null;
          const failure = restoreFailure(error, draftRow(draft.id, trashWord(draft.kind, inBook), inBook));
          trash.say(failure?.sentence ?? reachSentence(error), "alert", failure?.restoreBookId ?? null);
        }
      }),
    [],
  );

  const askDeleteDraft = useCallback((draft: LocalDocument) => {
    setDeleteConfirmation({ type: "draft", draft, busy: false, error: null });
  }, []);
  const askDeleteBook = useCallback((book: Project) => {
    const pieceCount = live.current.engine.documents.filter((d) => d.projectId === book.id && !d.deletedAt).length;
    setDeleteConfirmation({ type: "book", book, pieceCount, busy: false, error: null });
  }, []);
  const cancelDelete = useCallback(() => {
    setDeleteConfirmation((current) => (current?.busy ? current : null));
  }, []);

  const confirmDelete = useCallback(async () => {
    const asked = deleteConfirmation;
    if (asked === null || asked.busy) return;
    setDeleteConfirmation({ ...asked, busy: true, error: null });
    const failed = (error: unknown = null) =>
      setDeleteConfirmation({ ...asked, busy: false, error: handOverStopSentence(error, "delete_draft") ?? DELETE_REFUSED_SENTENCE });
    const { client, engine, projects, navigate, registry, saySentence } = live.current;
    if (asked.type === "draft") {
      const { draft } = asked;
      const draftId = draft.id;
      if (draftId === null) return failed();
      let kept = false;
      const outcome = await deleteDraftForever({
        handOver: registry.get(draft.localId),
        request: () => client.deleteDraft(draftId),
        forget: async () => {
          kept = !(await engine.forgetDocument(draft.localId, { onlyIfSent: true }));
        },
      });
      if (outcome.outcome === "refused") return failed(outcome.error);
      setDeleteConfirmation(null);
      if (draft.projectId !== null) void projects.refresh();
      if (kept) saySentence({ text: KEPT_ON_DESK_SENTENCE, tone: "polite", owner: "shell" });
      else if (live.current.routeLocalId === draft.localId) navigate("/");
      return;
    }
    try {
      await projects.deleteProject(asked.book.id);
    } catch {
      return failed();
    }
    setDeleteConfirmation(null);
    if (live.current.routeProjectId === asked.book.id) navigate("/");
  }, [deleteConfirmation]);

  const keepGone = useCallback(async (draft: LocalDocument) => {
    if (goneRunning.current) return;
    goneRunning.current = true;
    setGoneBusy(true);
    setGoneError(null);
    try {
      const { engine, registry, trash } = live.current;
      const open = live.current.routeLocalId === draft.localId;
      const outcome = await keepGoneAsNew({
        handOver: registry.get(draft.localId),
        keepAsNew: () => engine.keepAsNew(draft.localId),
        getDocument: () => engine.storedDocument(draft.localId),
        open: open
          ? (localId) => {
              live.current.navigate(deskPath(localId), { replace: true });
              live.current.focusEditor(localId);
            }
          : undefined,
      });
      if (outcome.outcome === "kept") {
        trash.say(keptSentence(outcome.result), "polite", null, !open);
        const { projects, client } = live.current;
        const filing = await restoreFiling(outcome.result, {
          waitForServerId: (localId) => live.current.engine.whenCreated(localId),
          bookExists: (bookId) => bookExists(() => projects.getProject(bookId)),
          move: (draftId, bookId) => projects.movePiece(draftId, bookId, null),
          setForm: (draftId, formSlug) => client.setForm(draftId, { formSlug }),
          currentProjectId: async (localId) => (await live.current.engine.storedDocument(localId))?.projectId ?? null,
        });
        const sentence = filingSentence(filing);
        if (sentence !== null) live.current.saySentence({ text: sentence, tone: "polite", owner: "shell" });
        return;
      }
      const sentence = keepOutcomeSentence(outcome);
      if (sentence === null) return;
      if (open) setGoneError({ localId: draft.localId, text: sentence });
      else trash.say(sentence, outcome.outcome === "failed" ? "alert" : "polite");
    } finally {
      goneRunning.current = false;
      setGoneBusy(false);
    }
  }, []);

  const askDeleteGone = useCallback((draft: LocalDocument) => setGoneDelete(draft), []);
  const cancelGoneDelete = useCallback(() => {
    if (!goneRunning.current) setGoneDelete(null);
  }, []);
  const confirmGoneDelete = useCallback(async () => {
    const draft = goneDelete;
    if (draft === null || goneRunning.current) return;
    goneRunning.current = true;
    setGoneBusy(true);
    try {
      const { engine, registry, trash } = live.current;
      const open = live.current.routeLocalId === draft.localId;
      const outcome = await deleteGoneCopy({
        handOver: registry.get(draft.localId),
        leave: open
          ? async () => {
              live.current.navigate("/");
              await registry.departed(draft.localId);
            }
          : undefined,
        forget: () => engine.deleteGone(draft.localId),
        getDocument: () => engine.storedDocument(draft.localId),
      });
      setGoneDelete(null);
      const said = deleteGoneSentence(outcome);
      trash.say(said.text, said.tone);
    } finally {
      goneRunning.current = false;
      setGoneBusy(false);
    }
  }, [goneDelete]);

  const goneErrorFor = useCallback((localId: string) => (goneError?.localId === localId ? goneError.text : null), [goneError]);

  const openNewBook = useCallback(() => setNewBook({ pending: false, error: null }), []);
  const closeNewBook = useCallback(() => setNewBook((current) => (current?.pending ? current : null)), []);
  const createBook = useCallback(async (kind: ProjectKind, title: string) => {
    setNewBook({ pending: true, error: null });
    const { projects, booksAvailable } = live.current;
    try {
      const reply = await projects.createProject(kind, title.trim() === "" ? UNTITLED_BOOK : title, {
        withFirstChapter: kind === "story" && booksAvailable,
      });
      setNewBook(null);
      const first = kind === "story" ? reply.firstPiece : undefined;
      if (first) {
        const doc = await live.current.engine.pullDocument(first.document.id);
        if (doc !== null) {
          live.current.navigate(deskPath(doc.localId));
          live.current.requestTitleFocus(doc.localId);
          return;
        }
      }
      live.current.navigate(`/project/${reply.project.id}`);
    } catch (error) {
      setNewBook({ pending: false, error: serviceCode(error) === "order_stale" ? ORDER_STALE_SENTENCE : BOOK_FAILED_SENTENCE });
    }
  }, []);

  return useMemo(
    () => ({
      trashBusy,
      goneBusy,
      trashDraft,
      trashBook,
      undoMove,
      restoreBook,
      restoreTrashed,
      deleteConfirmation,
      askDeleteDraft,
      askDeleteBook,
      cancelDelete,
      confirmDelete,
      goneDelete,
      keepGone,
      askDeleteGone,
      cancelGoneDelete,
      confirmGoneDelete,
      goneErrorFor,
      newBook,
      openNewBook,
      closeNewBook,
      createBook,
    }),
    [
      trashBusy,
      goneBusy,
      trashDraft,
      trashBook,
      undoMove,
      restoreBook,
      restoreTrashed,
      deleteConfirmation,
      askDeleteDraft,
      askDeleteBook,
      cancelDelete,
      confirmDelete,
      goneDelete,
      keepGone,
      askDeleteGone,
      cancelGoneDelete,
      confirmGoneDelete,
      goneErrorFor,
      newBook,
      openNewBook,
      closeNewBook,
      createBook,
    ],
  );
}

export type LibraryFlows = ReturnType<typeof useLibraryFlows>;

/// The delete confirmation's words for a draft or a book.
export function deleteConfirmationWords(asked: DeleteConfirmation): { title: string; confirm: string; text: string } {
  if (asked.type === "draft") {
    const title = asked.draft.title.trim() === "" ? "Untitled" : asked.draft.title.trim();
    return {
      title: `Delete “${title}”?`,
      confirm: "Delete",
      text: "Its versions, share links and Workshop notes go with it. This cannot be undone.",
    };
  }
  const count = asked.pieceCount;
  const stays = count === 0 ? "" : `Its ${count === 1 ? "1 piece stays" : `${count} pieces stay`} on your desk as loose drafts. `;
  return { title: `Delete the book “${asked.book.title}”?`, confirm: "Delete book", text: `${stays}The book itself is gone for good.` };
}

export function goneDeleteWords(draft: LocalDocument): { title: string; text: string } {
  return {
    title: `Delete “${displayTitle(draft)}” from this desk?`,
    text: "Lumeno no longer has this piece, so this is the only copy of its words. Deleting it here removes them for good.",
  };
}
