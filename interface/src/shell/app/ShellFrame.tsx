/// The inside of the app shell, under its provider slots: the screen-wide state, the command
/// handlers, shortcuts, menu and before-close hook, the update flow, Escape, and the regions of
/// the window with the route's page given the `ShellContext`.

import { useCallback, useEffect, useMemo, useRef, useState, type ComponentType, type CSSProperties } from "react";
import { Outlet, useNavigate } from "react-router-dom";

import { bodyLimitFor, shortcutLabel, type Project } from "../../contract";
import type { CommandBus } from "../../desktop/commandBus";
import { useDraftExport, usePaperSync, useTimeZoneReport, type RunExport } from "../../desktop/export";
import { installAppMenu, type MenuState } from "../../desktop/menu";
import { closeFlowBeforeInstall, updateNoticeView, useUpdater } from "../../desktop/update";
import { useShortcuts } from "../../desktop/shortcuts";
import type { InspectorTabId } from "../../desktop/prefs";
import { usePrefs } from "../../desktop/usePrefs";
import { useCraftDesk } from "../../editor/analysis/useCraftAnalysisState";
import { goProgressStep } from "../../progress/goProgress";
import { progressRegionView } from "../../progress/regionView";
import { useProgress } from "../../progress/useProgress";
import { ARC_READY_ELSEWHERE } from "../../progress/arc/arcWords";
import { useArc } from "../../progress/arc/useArc";
import { capabilityBlockReason } from "../../session/capabilityBlockReason";
import { useAccount } from "../../session/useAccount";
import { useDeskApi } from "../../session/useDeskApi";
import { useNativeAuth } from "../../session/useNativeAuth";
import type { InspectorProps } from "../../tools/inspector/Inspector";
import type { InspectorHandleProps } from "../../tools/inspector/InspectorHandle";
import { activeInspectorTab, inspectorTabIsReady, inspectorTabStates } from "../../tools/inspector/inspectorTabs";
import { draftFacts } from "../../tools/reports/draftFacts";
import { readAloudGate } from "../../tools/reports/gates";
import { reviewToolKey } from "../../tools/reports/reviewActions";
import { buildSubmitBlock } from "../../tools/reports/submitBlock";
import { useReports } from "../../tools/reports/useReports";
import type { VersionsPanelProps } from "../../tools/revisions/VersionsPanel";
import { isGoneOnServer } from "../../writing-core/listing";
import type { EngineState } from "../../writing-core/provider/engineContext";
import { sameFields, useEngineState } from "../../writing-core/provider/useEngineState";
import { useLiveEngine } from "../../writing-core/provider/useLiveEngine";
import type { LocalDocument } from "../../writing-core/records";
import { ConfirmDialog } from "../../screen-kit/ConfirmDialog";
import { CloseQuestion } from "./CloseQuestion";
import { ContextMenu } from "../../screen-kit/ContextMenu";
import type { QuickOpenProps } from "../../screen-kit/QuickOpen";
import { serviceHostName } from "../../screen-kit/serviceHost";
import { keepMyVersion, keepServerVersion, type HandOverRegistry, type MovedTarget } from "../library";
import { useProjects } from "../library/useProjects";
import { useTrash } from "../library/useTrash";
import type { FocusRequest, RegionFocus, ShellContext } from "../../screen-kit/shellContext";
import { whenIdle } from "../../screen-kit/whenIdle";
import { TrashNotice, UpdateNotice } from "../notices";
import { shellCommandHandlers, type ReviewAction, type ShellCommandPort } from "./commandHandlers";
import { escapeStep } from "./escape";
import { LazyNewBookDialog, LazyQuickOpen, preloadOpenedByKeys } from "./firstUse";
import {
  conflictDraftOf,
  inspectorWidth,
  layoutVariables,
  panelChoice,
  panelsOverlay,
  panelWidth,
  PANELS_OVERLAY_BELOW,
  railShown,
  SIDEBAR_OVERLAY_BELOW,
  wordsWaiting,
} from "./layout";
import { shellMenuState } from "./menuState";
import { newMenuAt, newMenuItems, visibleNewButton, type NewMenuAt } from "./newMenu";
import { useReopenLastDraft } from "./useReopenLastDraft";
import { useShellSentence, type SentenceTimers } from "./useShellSentence";
import { deleteConfirmationWords, goneDeleteWords, useLibraryFlows } from "./useLibraryFlows";
import type { ShellRoute } from "./useShellRoute";
import { deskPath } from "./useShellRoute";
import { useTitleCoordination } from "./useTitleCoordination";
import { useWindowWidth } from "./useWindowWidth";

const NEEDS_CONNECTION = "Needs a connection";

const frameInputs = ({ online, lastPullAt, status }: EngineState) => ({ online, lastPullAt, status });
const unsentWords = ({ waitingToSend, documents }: EngineState) => wordsWaiting(waitingToSend, documents);

/// The drafts quick open offers: those on the desk (not in Trash), and those gone from the
/// service that are still here.
const quickOpenDrafts = ({ documents }: EngineState) => documents.filter((d) => !d.deletedAt || isGoneOnServer(d));

function sameDrafts(a: readonly LocalDocument[], b: readonly LocalDocument[]): boolean {
  return a.length === b.length && a.every((doc, at) => doc === b[at]);
}

/// Quick open, reading the library itself while it shows.
function ListedQuickOpen(props: Omit<QuickOpenProps, "documents">) {
  return <LazyQuickOpen documents={useEngineState(quickOpenDrafts, sameDrafts)} {...props} />;
}

/// What the sidebar is given by the shell.
export interface ShellSidebarProps {
  activeLocalId: string | null;
  activeProjectId: number | null;
  onRequestRename: (localId: string) => void;
  onShowVersions: (localId: string) => void;
  onDeletePiece: (draft: LocalDocument) => void;
  onDeleteProject: (book: Project) => void;
  onRestoreTrashed: (draft: LocalDocument) => void;
  onKeepGone: (draft: LocalDocument) => void;
  onDeleteGone: (draft: LocalDocument) => void;
  goneBusy: boolean;
  trashOpen: boolean;
  onOpenNew: (anchor: HTMLElement) => void;
  handOverFor: (localId: string) => (() => Promise<void>) | null;
  onOpenedDraft: (localId: string) => void;
  reopening: boolean;
}

export interface ShellConflictPanelProps {
  doc: LocalDocument;
  bodyLimit: number;
  editorOpen: boolean;
  onResolve: (choice: "keep_mine" | "keep_server") => Promise<void>;
}

/// The views the shell places in its regions, from the screens, the desk and the tools.
export interface ShellViews {
  Sidebar: ComponentType<ShellSidebarProps>;
  SidebarHandle: ComponentType<{ width: number; onPreview: (width: number) => void; onCommit: (width: number) => void }>;
  ConflictPanel: ComponentType<ShellConflictPanelProps>;
  VersionsPanel: ComponentType<VersionsPanelProps>;
  Inspector: ComponentType<InspectorProps>;
  InspectorHandle: ComponentType<InspectorHandleProps>;
}

export interface ShellFrameProps {
  bus: CommandBus;
  registry: HandOverRegistry;
  route: ShellRoute;
  open: LocalDocument | null;
  views: ShellViews;
  /// Must be stable; the page's timers unless a test gives its own.
  timers?: SentenceTimers;
  /// The draft export's dialog, fetch and write; the host's unless a test gives its own.
  runExport?: RunExport;
}

export function ShellFrame({ bus, registry, route, open, views, timers, runExport }: ShellFrameProps) {
  // The engine's operations, and the library as it is when a flow reads it: the frame renders
  // again only for a change of what it shows (below), not for every save of every draft.
  const engine = useLiveEngine();
  const { online, lastPullAt, status: engineStatus } = useEngineState(frameInputs, sameFields);
  const waiting = useEngineState(unsentWords);
  const { prefs, ready: prefsReady, setPrefs, flush: flushPrefs } = usePrefs();
  const account = useAccount();
  const client = useDeskApi();
  const projects = useProjects();
  const trash = useTrash();
  const progress = useProgress();
  const reports = useReports();
  const craftDesk = useCraftDesk();
  const arc = useArc();
  const nativeAuth = useNativeAuth();
  const navigate = useNavigate();
  const windowWidth = useWindowWidth();
  const { capability } = account;

  const [versionsOpen, setVersionsOpen] = useState(false);
  const [quickOpen, setQuickOpen] = useState(false);
  const [overlaySidebar, setOverlaySidebar] = useState(false);
  const [webNotice, setWebNotice] = useState(false);
  const [sidebarPreview, setSidebarPreview] = useState<number | null>(null);
  const [inspectorPreview, setInspectorPreview] = useState<number | null>(null);
  const [arcRefusal, setArcRefusal] = useState<string | null>(null);
  const [newMenu, setNewMenu] = useState<NewMenuAt | null>(null);
  const [trimming, setTrimming] = useState<string | null>(null);
  const [titleFocusRequest, setTitleFocusRequest] = useState<FocusRequest | null>(null);
  const [editorFocusRequest, setEditorFocusRequest] = useState<FocusRequest | null>(null);
  const [regionFocus, setRegionFocus] = useState<RegionFocus | null>(null);
  // What a key opens is loaded once the first screen is drawn and the page is idle.
  useEffect(() => whenIdle(preloadOpenedByKeys), []);

  const { sentence, say: saySentence } = useShellSentence({ editedAt: open?.editedAt ?? null, routeKey: route.key, timers });
  const { titles, reportTitleField } = useTitleCoordination(open);
  const tabStates = useMemo(() => inspectorTabStates(capability), [capability]);
  const requestTitleFocus = useCallback((localId: string) => setTitleFocusRequest({ localId, token: Date.now() }), []);
  const focusEditor = useCallback((localId: string) => setEditorFocusRequest({ localId, token: Date.now() }), []);
  const saveNow = useCallback(() => bus.runAsync("save-now"), [bus]);

  const flows = useLibraryFlows({
    client,
    engine,
    projects,
    trash,
    registry,
    navigate,
    requestTitleFocus,
    focusEditor,
    saySentence,
    routeLocalId: route.localId,
    routeProjectId: route.projectId,
    booksAvailable: capability("books") === "available",
  });

  const updater = useUpdater({
    autoCheck: prefs.autoCheckUpdates,
    beforeInstall: useMemo(
      () => closeFlowBeforeInstall({ beforeClose: [saveNow], flush: engine.flush, persistPrefs: flushPrefs }),
      [saveNow, engine.flush, flushPrefs],
    ),
  });

  const draftExport = useDraftExport({
    open,
    capability: capability("export"),
    online,
    run: runExport,
    saveNow,
    fetchDraft: (id, format) => client.exportDraft(id, format),
    say: (said) => saySentence(said),
  });
  const paper = usePaperSync({
    prefsReady,
    localPaper: prefs.theme,
    setLocalPaper: (theme) => setPrefs({ theme }),
    account: account.account,
    capability: capability("preferences"),
    online,
    sendPaper: (chosen) => client.setPreferences({ paper: chosen }),
  });
  useTimeZoneReport({
    progressReady: progress.status === "ready",
    knownZone: progress.snapshot?.timeZone ?? null,
    lastPullAt,
    sendZone: (timeZone) => client.setTimeZone({ timeZone }),
    refreshProgress: () => progress.refresh(),
  });

  // Derived values.
  const conflictDraft = conflictDraftOf(open);
  const panel = panelChoice({ open, versionsOpen, inspectorOpen: prefs.inspectorOpen });
  const inspectorShown = panel === "inspector";
  const inspectorTab = inspectorShown ? activeInspectorTab(prefs.inspectorTab, tabStates) : null;
  const width = panelWidth(panel, windowWidth, inspectorWidth(prefs.inspectorWidth, windowWidth, inspectorPreview));
  const rail = railShown(windowWidth, prefs.sidebarCollapsed);
  const overlay = panelsOverlay(windowWidth);
  const narrow = windowWidth < SIDEBAR_OVERLAY_BELOW;
  const sidebarWidth = sidebarPreview ?? prefs.sidebarWidth;

  const live = useRef({ open, windowWidth, progress, capability, online, reports, flows, trash, atHome: route.atHome });
  live.current = { open, windowWidth, progress, capability, online, reports, flows, trash, atHome: route.atHome };

  const openNew = useCallback((anchor?: HTMLElement | null) => {
    setNewMenu(newMenuAt(anchor ?? visibleNewButton()));
  }, []);

  // Command handlers: one table per change of the inputs they read.
  const reportsReady = capability("reports") !== "absent";
  const port = useMemo<ShellCommandPort>(
    () => ({
      createDocument: (kind) => engine.createDocument(kind),
      flush: () => engine.flush(),
      closeWindow: () => engine.closeWindow(),
      archive: (localId, archived) => engine.archive(localId, archived),
      setPrefs,
      navigate: (path) => navigate(path),
      requestTitleFocus,
      openNewMenu: () => openNew(),
      openNewBookDialog: () => flows.openNewBook(),
      toggleOverlaySidebar: () => setOverlaySidebar((shown) => !shown),
      setVersionsOpen,
      toggleQuickOpen: () => setQuickOpen((shown) => !shown),
      tabReady: (tab) => inspectorTabIsReady(tab, tabStates),
      submitReview: (action: ReviewAction, draft) => void live.current.reports.submit(reviewToolKey(draft.kind, action)),
      readAloud: () => void live.current.reports.readAloud(),
      choosePaper: paper.choosePaper,
      openWebNotice: () => setWebNotice(true),
      checkUpdates: () => updater.checkNow(),
      exportDraft: draftExport.exportDraft,
      deletePiece: (draft) => {
        if (live.current.trash.served) void live.current.flows.trashDraft(draft);
        else live.current.flows.askDeleteDraft(draft);
      },
      goProgress: () => {
        navigate("/");
        const { progress: state, online } = live.current;
        const step = goProgressStep(progressRegionView({ capability: state.capability, snapshot: state.snapshot, stale: state.stale, online }));
        if (step.kind === "say") saySentence({ text: step.text, tone: "polite", owner: "shell" }, "");
        else setRegionFocus({ region: "progress", token: Date.now() });
      },
      goArc: () => {
        navigate("/");
        setRegionFocus({ region: "arc", token: Date.now() });
      },
    }),
    [engine, setPrefs, navigate, requestTitleFocus, openNew, flows.openNewBook, tabStates, updater.checkNow, saySentence, paper.choosePaper, draftExport.exportDraft],
  );
  const handlers = useMemo(
    () =>
      shellCommandHandlers(
        {
          open,
          windowWidth,
          prefs: {
            sidebarCollapsed: prefs.sidebarCollapsed,
            inspectorOpen: prefs.inspectorOpen,
            gutterOn: prefs.gutterOn,
            rhymeColours: prefs.rhymeColours,
            autoCheckUpdates: prefs.autoCheckUpdates,
          },
        },
        reportsReady ? port : { ...port, submitReview: undefined, readAloud: undefined },
      ),
    [open, windowWidth, prefs.sidebarCollapsed, prefs.inspectorOpen, prefs.gutterOn, prefs.rhymeColours, prefs.autoCheckUpdates, port, reportsReady],
  );
  useEffect(() => bus.register(handlers), [bus, handlers]);

  useShortcuts(bus);

  const { registerBeforeClose } = engine;
  useEffect(() => registerBeforeClose(() => bus.runAsync("save-now")), [registerBeforeClose, bus]);

  // The menu follows its record; an equal record is not installed again.
  const reportsSlot = reports.state;
  const menuState = useMemo<MenuState>(() => {
    const facts = open === null ? null : draftFacts(open);
    const pendingSubmit = reportsSlot.pending?.kind === "submit" ? reportsSlot.pending.toolKey : null;
    const block =
      open === null || facts === null
        ? null
        : buildSubmitBlock({
            kind: open.kind,
            online,
            capability: capability("submit_review"),
            facts,
            pendingSubmit,
            otherRunPending: reportsSlot.pending !== null && reportsSlot.pending.kind !== "submit",
            confirmFor: reportsSlot.confirmFor,
            accountLoaded: account.status === "ready",
          });
    const cell = (action: ReviewAction) => block?.cells.some((c) => c.tool === action && !c.disabled) ?? false;
    const gate =
      facts === null ? null : readAloudGate({ online, capability: capability("read_aloud"), facts, busy: reportsSlot.pending !== null });
    return shellMenuState({
      theme: prefs.theme,
      open,
      inspectorShown,
      capability,
      online,
      gutterOn: prefs.gutterOn,
      rhymeColours: prefs.rhymeColours,
      desk: craftDesk,
      reviewCells: block === null ? null : { rate: cell("rate"), check: cell("check"), analyze: cell("analyze") },
      readAloud: gate === null ? null : { changed: reportsSlot.playback.phase === "changed", enabled: !gate.disabled },
      revisionsReady: inspectorTabIsReady("revisions", tabStates),
      exportAllowed: draftExport.gate.canExport,
      exporting: draftExport.running,
      trashBusy: flows.trashBusy,
      trashServed: trash.served,
      autoCheckUpdates: prefs.autoCheckUpdates,
    });
  }, [open, online, capability, account.status, reportsSlot, prefs.theme, prefs.gutterOn, prefs.rhymeColours, prefs.autoCheckUpdates, craftDesk, inspectorShown, tabStates, flows.trashBusy, trash.served, draftExport.gate.canExport, draftExport.running]);
  const installed = useRef<string | null>(null);
  useEffect(() => {
    const record = JSON.stringify(menuState);
    if (installed.current === record) return;
    installed.current = record;
    installAppMenu(bus, menuState);
  }, [bus, menuState]);

  const reopening = useReopenLastDraft({
    prefsReady,
    engineStatus,
    lastOpenLocalId: prefs.lastOpenLocalId,
    routeLocalId: route.localId,
    documents: engine.documents,
    open: (localId) => {
      navigate(deskPath(localId), { replace: true });
      setEditorFocusRequest({ localId, token: Date.now(), unlessFocused: true });
    },
  });

  // Following the open draft.
  useEffect(() => {
    if (route.localId !== null && route.localId !== prefs.lastOpenLocalId) setPrefs({ lastOpenLocalId: route.localId });
  }, [route.localId, prefs.lastOpenLocalId, setPrefs]);
  useEffect(() => setOverlaySidebar(false), [route.localId]);

  // A notice of the browser sign-in hand-over goes to the status line.
  const { notice: authNotice, clearNotice: clearAuthNotice } = nativeAuth;
  useEffect(() => {
    if (authNotice === null) return;
    saySentence({ text: authNotice.text, tone: authNotice.tone, owner: "shell" });
    clearAuthNotice();
  }, [authNotice, clearAuthNotice, saySentence]);

  // Escape closes the nearest thing the shell opened, unless something else handled it.
  const escapeInputs = useRef({ quickOpen, webNotice, overlaySidebar, versionsOpen, inspectorShown, inspectorTab, windowWidth });
  escapeInputs.current = { quickOpen, webNotice, overlaySidebar, versionsOpen, inspectorShown, inspectorTab, windowWidth };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      const now = escapeInputs.current;
      const step = escapeStep({
        quickOpen: now.quickOpen,
        webNotice: now.webNotice,
        overlaySidebar: now.overlaySidebar,
        versionsPanel: now.versionsOpen,
        inspectorShown: now.inspectorShown,
        inspectorTab: now.inspectorTab,
        dismissReport: () => live.current.reports.dismissSlot(),
        windowWidth: now.windowWidth,
        panelsOverlayBelow: PANELS_OVERLAY_BELOW,
      });
      if (step === null) return;
      event.preventDefault();
      if (step === "close-quick-open") setQuickOpen(false);
      else if (step === "close-web-notice") setWebNotice(false);
      else if (step === "close-overlay-sidebar") setOverlaySidebar(false);
      else if (step === "close-versions") setVersionsOpen(false);
      else if (step === "close-inspector") setPrefs({ inspectorOpen: false });
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [setPrefs]);

  // The arc request: a report written opens at home and is announced anywhere else.
  const { request: requestArc } = arc;
  const askArc = useCallback(async () => {
    setArcRefusal(null);
    const result = await requestArc();
    if (result.kind === "refusal") {
      if (result.text !== "") setArcRefusal(result.text);
      return;
    }
    const id = result.kind === "recovered" ? result.id : result.report.id;
    if (live.current.atHome) navigate(`/arc/${id}`);
    else saySentence({ text: ARC_READY_ELSEWHERE, tone: "polite", owner: "shell" });
  }, [requestArc, navigate, saySentence]);
  useEffect(() => setArcRefusal(null), [route.atHome]);

  const reportTrimming = useCallback((localId: string, isTrimming: boolean) => {
    setTrimming((current) => (isTrimming ? localId : current === localId ? null : current));
  }, []);

  const context = useMemo<ShellContext>(
    () => ({
      bus,
      titleFocusRequest,
      requestTitleFocus,
      editorFocusRequest,
      saySentence,
      sentence,
      regionFocus,
      arc: { pending: arc.pending, refusal: arcRefusal, ask: () => void askArc() },
      trash: { busy: flows.trashBusy, restore: flows.restoreTrashed, trashBook: flows.trashBook },
      gone: {
        busy: flows.goneBusy,
        keep: flows.keepGone,
        remove: flows.askDeleteGone,
        registerHandOver: (localId, handOver) => registry.register(localId, handOver),
        errorFor: flows.goneErrorFor,
        sayArrival: (text) => saySentence({ text, tone: "polite", spokenOnly: true }),
      },
      reportTrimming,
      reportTitleField,
      openNew,
      reopening,
    }),
    [bus, titleFocusRequest, requestTitleFocus, editorFocusRequest, saySentence, sentence, regionFocus, arc.pending, arcRefusal, askArc, flows, registry, reportTrimming, reportTitleField, openNew, reopening],
  );

  const chooseInspectorTab = useCallback((tab: InspectorTabId) => setPrefs({ inspectorTab: tab }), [setPrefs]);
  const closeInspector = useCallback(() => setPrefs({ inspectorOpen: false }), [setPrefs]);

  const closeOverlayBelow = () => {
    if (live.current.windowWidth < SIDEBAR_OVERLAY_BELOW) setOverlaySidebar(false);
  };
  const sidebarProps: ShellSidebarProps = {
    activeLocalId: route.localId,
    activeProjectId: route.projectId,
    onRequestRename: (localId) => {
      setOverlaySidebar(false);
      navigate(deskPath(localId));
      requestTitleFocus(localId);
    },
    onShowVersions: (localId) => {
      setOverlaySidebar(false);
      navigate(deskPath(localId));
      setVersionsOpen(true);
    },
    onDeletePiece: (draft) => (trash.served ? void flows.trashDraft(draft) : flows.askDeleteDraft(draft)),
    onDeleteProject: (book) => (trash.served ? void flows.trashBook(book) : flows.askDeleteBook(book)),
    onRestoreTrashed: (draft) => void flows.restoreTrashed(draft),
    onKeepGone: (draft) => void flows.keepGone(draft),
    onDeleteGone: flows.askDeleteGone,
    goneBusy: flows.goneBusy,
    trashOpen: route.trash,
    onOpenNew: openNew,
    handOverFor: (localId) => registry.get(localId),
    onOpenedDraft: focusEditor,
    reopening,
  };

  const { Sidebar, SidebarHandle, ConflictPanel, VersionsPanel, Inspector, InspectorHandle } = views;
  const railLabel = `Show your drafts (${shortcutLabel("\\")})`;
  const updateView = updateNoticeView(updater.state, waiting);
  const noticeInert = online ? null : NEEDS_CONNECTION;
  const vars = layoutVariables({ panel, panelWidth: width, windowWidth, railShown: rail, sidebarWidth }) as CSSProperties;

  return (
    <div className="app-shell" style={vars}>
      {rail ? (
        <div className="app-shell__rail">
          <button type="button" className="app-shell__rail-button" aria-label={railLabel} title={railLabel} onClick={() => bus.run("toggle-sidebar")}>
            ≡
          </button>
        </div>
      ) : (
        <div className="app-shell__sidebar" style={{ width: sidebarWidth }}>
          <Sidebar {...sidebarProps} />
        </div>
      )}
      {!rail && (
        <SidebarHandle
          width={sidebarWidth}
          onPreview={setSidebarPreview}
          onCommit={(committed) => {
            setSidebarPreview(null);
            setPrefs({ sidebarWidth: committed });
          }}
        />
      )}
      <div className="app-shell__page">
        <Outlet context={context} />
      </div>
      {inspectorShown && !overlay && (
        <InspectorHandle
          width={width}
          onPreview={setInspectorPreview}
          onCommit={(committed) => {
            setInspectorPreview(null);
            setPrefs({ inspectorWidth: committed });
          }}
        />
      )}
      {panel !== null && open !== null && (
        <aside className={overlay ? "app-shell__panel app-shell__panel--over" : "app-shell__panel"} style={{ width }}>
          {panel === "conflict" && conflictDraft !== null && (
            <ConflictPanel
              key={conflictDraft.localId}
              doc={conflictDraft}
              bodyLimit={bodyLimitFor(conflictDraft.kind, capability("books"))}
              editorOpen={trimming === conflictDraft.localId}
              onResolve={(picked) => {
                const steps = { handOver: registry.get(conflictDraft.localId), resolve: engine.resolveConflict };
                return picked === "keep_mine"
                  ? keepMyVersion(conflictDraft.localId, bodyLimitFor(conflictDraft.kind, capability("books")), {
                      ...steps,
                      stored: engine.storedDocument,
                    })
                  : keepServerVersion(conflictDraft.localId, steps);
              }}
            />
          )}
          {panel === "versions" && (
            <VersionsPanel doc={open} onClose={() => setVersionsOpen(false)} onSay={saySentence} titles={titles} />
          )}
          {panel === "inspector" && (
            <Inspector
              doc={open}
              tab={prefs.inspectorTab}
              onTab={chooseInspectorTab}
              onClose={closeInspector}
              online={online}
              onSay={saySentence}
              titles={titles}
            />
          )}
        </aside>
      )}
      {narrow && overlaySidebar && (
        <div className="app-shell__overlay-sidebar" style={{ width: sidebarWidth }}>
          <Sidebar {...sidebarProps} />
        </div>
      )}
      {quickOpen && (
        <ListedQuickOpen
          onOpen={(localId) => {
            setQuickOpen(false);
            closeOverlayBelow();
            navigate(deskPath(localId));
            focusEditor(localId);
          }}
          onClose={() => setQuickOpen(false)}
        />
      )}
      {newMenu !== null && (
        <ContextMenu
          x={newMenu.x}
          y={newMenu.y}
          items={newMenuItems(bus, capability("projects"), online)}
          onClose={() => {
            setNewMenu(null);
            newMenu.anchor?.focus({ preventScroll: true });
          }}
        />
      )}
      {flows.newBook !== null && (
        <LazyNewBookDialog
          pending={flows.newBook.pending}
          error={flows.newBook.error}
          blocked={capabilityBlockReason(capability("projects"), online, NEEDS_CONNECTION)}
          onCreate={(kind, title) => void flows.createBook(kind, title)}
          onClose={flows.closeNewBook}
        />
      )}
      {flows.deleteConfirmation !== null && (
        <DeleteConfirmation asked={flows.deleteConfirmation} onConfirm={() => void flows.confirmDelete()} onCancel={flows.cancelDelete} />
      )}
      <ConfirmDialog
        open={flows.goneDelete !== null}
        title={flows.goneDelete === null ? "" : goneDeleteWords(flows.goneDelete).title}
        confirmLabel="Delete"
        cancelLabel="Cancel"
        busy={flows.goneBusy}
        onConfirm={() => void flows.confirmGoneDelete()}
        onCancel={flows.cancelGoneDelete}
      >
        {flows.goneDelete !== null && <p>{goneDeleteWords(flows.goneDelete).text}</p>}
      </ConfirmDialog>
      <CloseQuestion />
      {trash.notice !== null && (
        <TrashNotice
          notice={trash.notice}
          inertReason={noticeInert}
          busy={flows.trashBusy}
          onUndo={(target: MovedTarget) => void flows.undoMove(target, trash.notice?.key ?? null)}
          onRestoreBook={(bookId) => void flows.restoreBook(bookId, trash.notice?.key ?? null)}
          onClose={trash.clearNotice}
        />
      )}
      {trash.notice === null && !webNotice && updateView !== null && (
        <UpdateNotice view={updateView} onRestart={() => void updater.restart()} onLater={updater.later} onClose={updater.dismiss} />
      )}
      {webNotice && (
        <div className="notice app-shell__web-notice" role="status">
          <span className="notice__text">Lumeno on the web: {serviceHostName()} — open it in your browser.</span>
          <button type="button" className="text-button" onClick={() => setWebNotice(false)}>
            Close
          </button>
        </div>
      )}
    </div>
  );
}

function DeleteConfirmation({
  asked,
  onConfirm,
  onCancel,
}: {
  asked: NonNullable<ReturnType<typeof useLibraryFlows>["deleteConfirmation"]>;
  onConfirm: () => void;
  onCancel: () => void;
}) {
  const words = deleteConfirmationWords(asked);
  return (
    <ConfirmDialog open title={words.title} confirmLabel={words.confirm} cancelLabel="Cancel" busy={asked.busy} onConfirm={onConfirm} onCancel={onCancel}>
      <p>{words.text}</p>
      {asked.error !== null && <p role="alert">{asked.error}</p>}
    </ConfirmDialog>
  );
}
