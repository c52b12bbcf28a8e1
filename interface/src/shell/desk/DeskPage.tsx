/// The writing desk of one draft: its title, the editor and its controller, the banners, the
/// syllable gutter of a poem and the status line. It commits the writer's words into the engine
/// and recognises them when the engine echoes them back.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useNavigate } from "react-router-dom";
import { Selection } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";

import { bodyLimitFor, docToText, truncateTitle, type DocJson } from "../../contract";
import { usePrefs } from "../../desktop/usePrefs";
import {
  docToJson,
  EditorSurface,
  HandOverFailedError,
  insertLineAtCaret,
  replaceDocTransaction,
  schemaForKind,
  totalSyllables,
  useCraftAnalysisState,
  type EditorInputRefusal,
} from "../../editor";
import { useAccount } from "../../session/useAccount";
import {
  PassageAffordance,
  PassageDock,
  PassageNoteCard,
  PassageNoteError,
  passageBlockedReason,
  passageButtonState,
  passageNoteOffered,
  usePassageNote,
} from "../../tools/desk";
import { hasUnsentWork, isWritableDoc, type LocalDocument } from "../../writing-core";
import { sameFields, useEngineState, useLiveEngine, type EngineState } from "../../writing-core/provider";
import { displayTitle, titleFieldText } from "../../screen-kit";
import { serviceHostName } from "../../screen-kit/serviceHost";
import { closeGoneDraft } from "../library";
import type { ShellContext } from "../../screen-kit/shellContext";
import { DESK_COMMAND_PRIORITY, deskCommandHandlers } from "./deskCommands";
import { deskFlags } from "./deskFlags";
import { focusIsFree } from "./focusRule";
import { DeskGutter } from "./DeskGutter";
import { useDeskGutter } from "./useDeskGutter";
import { usePassageSelection } from "./usePassageSelection";
import { DeskTitle, TITLE_TOO_LONG_SENTENCE } from "./DeskTitle";
import { GoneBanner } from "./GoneBanner";
import { GONE_TEXT } from "./goneCopy";
import { storeUpdatePlan } from "./storeUpdate";
import { useDeskController } from "./useDeskController";
import { createScreenWords } from "./screenWords";
import { DeskStatusLine, ReadOnlyScreenText } from "./screenViews";
import { useScreenWords } from "./useScreenWords";

export type DeskPageProps = {
  /// The draft as the engine lists it.
  doc: LocalDocument;
  shell: ShellContext;
};

export const SAVE_FAILED_SENTENCE = "Could not save on this device — your text is still on screen; copy it somewhere safe.";

export function unsupportedSentence(host: string): string {
  return `This poem has formatting this app cannot hold without changing it, so it is read-only here. Open it at ${host} to edit it.`;
}

/// The open draft's part of the engine's state: the page renders again only when one of these changes.
function pageInputsFor(localId: string) {
  return ({ online, waitingToSend, unwritten }: EngineState) => ({ online, waitingToSend, unwrittenHere: unwritten.has(localId) });
}

/// Mounted per draft: the route keys it by localId, so another draft gets a fresh page.
///
/// The account's `books` capability may change the body limit while the page is open (a story
/// opened before the account loaded): the editor, the controller and the status line take the
/// new limit together, before the next paint, and the editor the writer types in stays.
export function DeskPage({ doc, shell }: DeskPageProps) {
  const engine = useLiveEngine();
  const { localId, kind } = doc;
  const pageInputs = useMemo(() => pageInputsFor(localId), [localId]);
  const { online, waitingToSend, unwrittenHere } = useEngineState(pageInputs, sameFields);
  const account = useAccount();
  const books = account.capability("books");
  const { prefs } = usePrefs();
  const craft = useCraftAnalysisState();
  const navigate = useNavigate();

  const bodyLimit = bodyLimitFor(kind, books);
  const [initialBody] = useState(doc.contentJson);
  const supported = useMemo(() => isWritableDoc(doc.contentJson, kind, schemaForKind), [doc.contentJson, kind]);
  const storedLength = useMemo(() => docToText(doc.contentJson).length, [doc.contentJson]);
  const [screen] = useState(() => createScreenWords(initialBody));
  const screenOverLimit = useScreenWords(screen, (words) => words.text.length > bodyLimit);
  const flags = deskFlags({ supported, syncState: doc.syncState, bodyLimit, screenOverLimit, storedLength });
  const gone = Boolean(doc.serverGoneAt);

  const [titleField, setTitleField] = useState(() => titleFieldText(doc.title));
  const [titleFocused, setTitleFocused] = useState(false);
  const [editor, setEditor] = useState<EditorView | null>(null);
  const editorRef = useRef<EditorView | null>(null);
  const knownStore = useRef<DocJson>(doc.contentJson);
  const seeding = useRef(false);
  const sheetRef = useRef<HTMLDivElement>(null);
  const shellRef = useRef(shell);
  shellRef.current = shell;

  const desk = useDeskController({
    localId,
    kind,
    bodyLimit,
    title: doc.title,
    contentJson: initialBody,
    readOnly: flags.readOnly,
    serverRev: doc.serverRev,
    engine,
    registerHandOver: shell.gone.registerHandOver,
  });
  const { controller, pending, committing } = desk;
  // Words the editor could not store, or a stored change (a send's answer) the disk refused:
  // either way this device has not saved what the page shows.
  const notSavedHere = desk.saveFailed || unwrittenHere;
  const lockedRef = useRef(flags.locked);
  lockedRef.current = flags.locked;

  const rename = useCallback(
    (title: string): boolean => {
      if (lockedRef.current) return false;
      const text = truncateTitle(titleFieldText(title));
      setTitleField(text);
      controller.typedTitle(text);
      // The page's commit never rejects; a failed write shows as the save-failed banner.
      void controller.commitNow();
      return true;
    },
    [controller],
  );

  useEffect(() => {
    shellRef.current.reportTrimming(localId, flags.trimming);
  }, [localId, flags.trimming]);
  useEffect(() => () => shellRef.current.reportTrimming(localId, false), [localId]);

  useEffect(() => {
    shellRef.current.reportTitleField(localId, { editable: !flags.locked, rename });
  }, [localId, flags.locked, rename]);
  useEffect(() => () => shellRef.current.reportTitleField(localId, null), [localId]);

  const handOverFirst = flags.conflicted && supported;
  useEffect(() => {
    controller.setTrimming(flags.trimming);
    // Neither rejects: the page's commit shows its failures as the save-failed banner.
    void controller.setReadOnly(flags.readOnly, { handOverFirst });
    if (flags.trimming && controller.pending()) void controller.commitNow();
  }, [controller, flags.readOnly, flags.trimming, handOverFirst]);

  // Gone arrival: said once per mount, after the page has settled.
  const arrivalSaid = useRef(false);
  useEffect(() => {
    if (!gone || arrivalSaid.current) return;
    const timer = setTimeout(() => {
      arrivalSaid.current = true;
      shellRef.current.gone.sayArrival(GONE_TEXT.arrival);
    }, 0);
    return () => clearTimeout(timer);
  }, [gone]);

  // Store update: adopt or recognise what the engine stored, never under the writer's hands.
  useEffect(() => {
    // Keystrokes held: nothing to read yet, and reading the editor on every one would cost.
    if (pending || committing || controller.pending() || controller.committing()) return;
    const plan = storeUpdatePlan({
      storedTitle: doc.title,
      storedBody: doc.contentJson,
      supported,
      onScreen: editor === null ? null : docToJson(editor.state.doc),
      knownStore: knownStore.current,
      pending: false,
      committing: false,
      titleField,
      titleFocused,
    });
    if (plan.titleField !== null) setTitleField(plan.titleField);
    const adopted = () => {
      knownStore.current = doc.contentJson;
      desk.typedOnRev.current = doc.serverRev;
      controller.seed({ title: doc.title, contentJson: doc.contentJson });
      screen.set(doc.contentJson);
    };
    switch (plan.action) {
      case "hold":
        return;
      case "seed":
        controller.seed({ title: doc.title, contentJson: doc.contentJson });
        screen.set(doc.contentJson);
        return;
      case "already-known":
        controller.seed({ title: doc.title });
        desk.typedOnRev.current = doc.serverRev;
        return;
      case "own-echo":
        adopted();
        return;
      case "adopt": {
        if (editor === null) return;
        const tr = replaceDocTransaction(editor.state, doc.contentJson);
        if (tr) {
          seeding.current = true;
          try {
            editor.dispatch(tr);
          } finally {
            seeding.current = false;
          }
        }
        adopted();
        return;
      }
    }
  }, [doc.contentJson, doc.title, doc.serverRev, supported, editor, pending, committing, titleField, titleFocused, controller, desk.typedOnRev, screen]);

  // Focus requests from the shell, each honoured once.
  const titleRequest = shell.titleFocusRequest?.localId === localId ? shell.titleFocusRequest : null;
  const editorRequest = shell.editorFocusRequest?.localId === localId ? shell.editorFocusRequest : null;
  const editorRequestDone = useRef<number | null>(null);
  useEffect(() => {
    if (editorRequest === null || editor === null || editorRequestDone.current === editorRequest.token) return;
    editorRequestDone.current = editorRequest.token;
    const active = document.activeElement;
    if (editorRequest.unlessFocused === true && active !== null && active !== document.body) return;
    editor.focus();
    editor.dispatch(editor.state.tr.setSelection(Selection.atEnd(editor.state.doc)));
  }, [editorRequest, editor]);

  const gutter = useDeskGutter({
    kind,
    editor,
    screen,
    editableForTools: flags.editableForTools,
    locked: flags.locked,
    gutterOn: prefs.gutterOn,
    rhymeColours: prefs.rhymeColours,
    craftCapability: account.capability("craft"),
    craft,
    sheet: sheetRef,
  });

  const passageCapability = account.capability("passage_feedback");
  const passageOffered = passageNoteOffered({ capability: passageCapability, editable: flags.editableForTools, gone });
  const note = usePassageNote();
  const selection = usePassageSelection({
    editor,
    locked: flags.locked,
    sheet: sheetRef,
    column: gutter.columnRef,
    laneRight: gutter.shows ? gutter.layout.laneEdge + gutter.layout.laneWidth : 0,
  });
  const passage = selection.passage;
  const passageText = passage?.text ?? null;
  const { selectionChanged } = note;
  useEffect(() => selectionChanged(passageText), [selectionChanged, passageText]);
  const requestNote = useCallback(
    () => note.request(passage === null ? null : { text: passage.text, lineStart: passage.lineStart, lineEnd: passage.lineEnd }),
    [note.request, passage],
  );
  const button =
    passageOffered && passage !== null
      ? passageButtonState({
          text: passage.text,
          blockedReason: passageBlockedReason(passageCapability, online),
          pending: note.pending,
          replayed: note.replayed,
        })
      : null;

  // The desk as the craft tabs see it, and the scaffold's way of inserting lines. Analysis is
  // for poems, and only for an account that has the craft tools.
  const craftCap = account.capability("craft");
  const editableForCraft = flags.editableForTools && kind === "poem" && craftCap !== "absent";
  useEffect(() => {
    craft.publishDesk({ localId, editable: editableForCraft, hasCells: gutter.cells.length > 0 });
  }, [craft.publishDesk, localId, editableForCraft, gutter.cells.length]);
  useEffect(() => {
    if (!flags.editableForTools) {
      craft.registerInsert(null);
      return;
    }
    craft.registerInsert((text) => {
      const view = editorRef.current;
      if (view === null || !view.editable) return false;
      const tr = insertLineAtCaret(view.state, text);
      if (tr === null) return false;
      view.focus();
      view.dispatch(tr);
      return true;
    });
    return () => craft.registerInsert(null);
  }, [craft.registerInsert, flags.editableForTools]);

  const requestLatest = useRef(requestNote);
  requestLatest.current = requestNote;

  // Registered last, so the page's handlers see everything above in place.
  const gutterShows = gutter.shows;
  const openCorrection = useRef(gutter.openCaretCorrection);
  openCorrection.current = gutter.openCaretCorrection;
  const { flush, createDocument } = engine;
  useEffect(() => {
    const table = deskCommandHandlers({
      editor: () => editorRef.current,
      controller,
      flush,
      createDocument,
      openNew: (newId) => {
        navigate(`/desk/${newId}`);
        shellRef.current.requestTitleFocus(newId);
      },
      scansionLine: gutterShows ? () => openCorrection.current() : null,
      passageNote: passageOffered ? () => requestLatest.current() : null,
    });
    return shell.bus.register(table, DESK_COMMAND_PRIORITY);
  }, [shell.bus, controller, flush, createDocument, navigate, gutterShows, passageOffered]);

  const [closeBusy, setCloseBusy] = useState(false);
  const [closeError, setCloseError] = useState<string | null>(null);
  const closeGone = async () => {
    setCloseError(null);
    setCloseBusy(true);
    const outcome = await closeGoneDraft({ handOver: desk.handOver, leave: () => navigate("/") });
    if (!outcome.closed) {
      const tooLong = outcome.error instanceof HandOverFailedError && outcome.error.reason === "too_long";
      setCloseError(tooLong ? GONE_TEXT.closeTooLong : GONE_TEXT.failed);
    }
    setCloseBusy(false);
  };

  const onReady = useCallback((view: EditorView | null) => {
    editorRef.current = view;
    setEditor(view);
  }, []);
  // A change the editor refused (a paste past the character limit, a line past the line cap)
  // is shown with that limit's sentence until the body next changes, so the writer knows why
  // nothing happened.
  const [refused, setRefused] = useState<EditorInputRefusal | null>(null);
  const onRefused = useCallback((reason: EditorInputRefusal) => setRefused(reason), []);
  const onChange = useCallback(
    (json: DocJson) => {
      setRefused(null);
      screen.set(json);
      desk.bodyChanged();
      controller.typedBody(json);
    },
    [controller, desk, screen],
  );
  const isSeeding = useCallback(() => seeding.current, []);
  const { onSelectionChange: gutterSelection } = gutter;
  const { track } = selection;
  const onSelectionChange = useCallback(() => {
    gutterSelection();
    track();
  }, [gutterSelection, track]);

  const scaffoldName = craft.scaffolds?.find((s) => s.slug === craft.formSlug)?.name ?? null;

  return (
    <>
      <div className={gutter.lifted ? "main__body main__body--sheet" : "main__body main__body--sheet main__body--edge"} ref={gutter.columnRef}>
        <h1 className="visually-hidden">{displayTitle(doc)}</h1>
        <div
          ref={sheetRef}
          className={gutterShows ? "sheet writing writing--lane" : "sheet writing"}
          data-desk-kind={kind}
          style={gutter.sheetStyle}
        >
          {button !== null && passage !== null && (
            <PassageAffordance
              top={passage.top}
              bottom={passage.bottom}
              left={passage.left}
              placement={passage.placement}
              label={button.label}
              disabledReason={button.disabledReason}
              busy={button.busy}
              onMeasure={selection.onMeasure}
              onRequest={() => void requestNote()}
            />
          )}
          {gone && (
            <GoneBanner
              unsent={hasUnsentWork(doc)}
              conflicted={doc.conflict !== null}
              busy={shell.gone.busy || closeBusy}
              error={closeError ?? shell.gone.errorFor(localId)}
              mayTakeFocus={() => focusIsFree(sheetRef.current)}
              onKeep={() => shell.gone.keep(doc)}
              onClose={() => void closeGone()}
            />
          )}
          {!supported && !flags.conflicted && (
            <p className="banner" role="note">
              {unsupportedSentence(serviceHostName())}
            </p>
          )}
          {notSavedHere && (
            <p className="banner banner--error" role="alert">
              {SAVE_FAILED_SENTENCE}
            </p>
          )}
          <DeskTitle
            kind={kind}
            value={titleField}
            readOnly={flags.locked}
            focusRequest={titleRequest}
            onType={(title) => {
              setTitleField(title);
              controller.typedTitle(title);
            }}
            onFocusChange={setTitleFocused}
            onEnter={() => {
              const view = editorRef.current;
              if (view === null) return;
              view.focus();
              view.dispatch(view.state.tr.setSelection(Selection.atStart(view.state.doc)).scrollIntoView());
            }}
            onTooLong={() => shellRef.current.saySentence({ text: TITLE_TOO_LONG_SENTENCE, tone: "polite" })}
          />
          {supported ? (
            <EditorSurface
              kind={kind}
              books={books}
              initialContent={initialBody}
              editable={!flags.readOnly}
              isSeeding={isSeeding}
              onChange={onChange}
              onReady={onReady}
              onSelectionChange={onSelectionChange}
              onRefused={onRefused}
            />
          ) : (
            <ReadOnlyScreenText screen={screen} />
          )}
          <DeskGutter
            gutter={gutter}
            editor={editor}
            isPoem={kind === "poem"}
            screen={screen}
            online={online}
            craft={craft}
          />
          {note.error !== null && <PassageNoteError sentence={note.error} />}
          {note.note !== null && (
            <PassageNoteCard
              text={note.note.passage.text}
              lineStart={note.note.passage.lineStart}
              lineEnd={note.note.passage.lineEnd}
              feedback={note.note.run.result}
              cached={note.note.run.cached}
              onDismiss={note.dismiss}
            />
          )}
        </div>
      </div>
      <DeskStatusLine
        screen={screen}
        dock={
          button !== null && passage?.placement === "docked" ? (
            <PassageDock
              label={button.label}
              disabledReason={button.disabledReason}
              busy={button.busy}
              onRequest={() => void requestNote()}
            />
          ) : null
        }
        doc={doc}
        bodyLimit={bodyLimit}
        online={online}
        queueDepth={waitingToSend}
        unsentKeystrokes={pending}
        saveFailed={notSavedHere}
        overLimit={desk.overLimit || refused === "too_long"}
        lineCapReached={refused === "too_many_lines"}
        sentence={shell.sentence}
        craft={{
          kind,
          gutterOn: prefs.gutterOn && craftCap !== "absent",
          formName: scaffoldName,
          totalSyllables: craft.analysis ? totalSyllables(craft.analysis.lines) : null,
          overCap: craft.overCap,
        }}
      />
    </>
  );
}
