/// The one component per signed-in account that owns the screen-wide state. It makes the
/// shell's command bus and hand-over registry once, works out the open draft, and puts the
/// provider slots, outermost first, around the shell's regions.

import { useCallback, useEffect, useMemo, useState, type ReactNode } from "react";

import { CommandBus } from "../desktop/commandBus";
import { runHostExport, type RunExport } from "../desktop/export";
import { usePrefs } from "../desktop/usePrefs";
import { CraftAnalysisStateProvider } from "../editor/analysis";
import { hostFetch } from "../host/fetch";
import { ProgressProvider } from "../progress";
import { ArcProvider } from "../progress/arc";
import { appEnvironment } from "../session/appEnvironment";
import { useAccount } from "../session/useAccount";
import { useAuth } from "../session/useAuth";
import { useDeskApi } from "../session/useDeskApi";
import { DeskToolsProvider, useDeskTools } from "../tools/desk";
import { InspectorHandle } from "../tools/inspector/InspectorHandle";
import { activeInspectorTab, inspectorTabStates } from "../tools/inspector/inspectorTabs";
import { createWorkshopStream } from "../tools/inspector/workshopStream";
import { ReportsProvider } from "../tools/reports";
import { LinkRevealProvider } from "../tools/share";
import { useEngine } from "../writing-core/provider/useEngine";
import type { LocalDocument } from "../writing-core/records";
import { LazyInspector, LazyVersionsPanel } from "./app/lazyPanels";
import { openDraftOf } from "./app/layout";
import { ShellFrame, type ShellViews } from "./app/ShellFrame";
import type { SentenceTimers } from "./app/useShellSentence";
import { useShellRoute } from "./app/useShellRoute";
import { ConflictPanel } from "./desk/ConflictPanel";
import { preloadDeskRoute } from "./desk/LazyDeskRoute";
import { HandOverRegistry, ProjectsProvider, TrashProvider } from "./library";
import { BookExportContext, Sidebar, SidebarHandle } from "./screens";

const HOST_VIEWS: ShellViews = {
  Sidebar,
  SidebarHandle,
  ConflictPanel,
  VersionsPanel: LazyVersionsPanel,
  Inspector: LazyInspector,
  InspectorHandle,
};

/// The slots inside the desk tools, outermost first: reports, the analysis, books, Trash, the
/// revealed share links, progress and the writer's arc.
function InnerSlots({ open, children }: { open: LocalDocument | null; children: ReactNode }) {
  const tools = useDeskTools();
  const engine = useEngine();
  const { prefs } = usePrefs();
  const { capability, refresh: reloadAccount } = useAccount();
  const client = useDeskApi();
  const tabStates = useMemo(() => inspectorTabStates(capability), [capability]);
  const listedIds = useMemo(
    () => new Set(engine.documents.flatMap((d) => (d.id === null ? [] : [d.id]))),
    [engine.documents],
  );
  const wanted = prefs.gutterOn || (prefs.inspectorOpen && activeInspectorTab(prefs.inspectorTab, tabStates) === "scaffold");
  return (
    <ReportsProvider openId={open?.id ?? null} tools={tools} listedIds={listedIds}>
      <CraftAnalysisStateProvider
        doc={open}
        bindings={tools}
        api={client}
        wanted={wanted}
        served={capability("craft") !== "absent"}
        online={engine.online}
      >
        <ProjectsProvider>
          <TrashProvider>
            <LinkRevealProvider>
              <ProgressProvider
                desk={client}
                capability={capability("progress")}
                engineStatus={engine.status}
                lastPullAt={engine.lastPullAt}
                online={engine.online}
              >
                <ArcProvider desk={client} capability={capability("arc")} online={engine.online} reloadAccount={reloadAccount}>
                  {children}
                </ArcProvider>
              </ProgressProvider>
            </LinkRevealProvider>
          </TrashProvider>
        </ProjectsProvider>
      </CraftAnalysisStateProvider>
    </ReportsProvider>
  );
}

export interface AppShellProps {
  /// The region views; the screens' and the desk's own unless a test gives its own.
  views?: ShellViews;
  /// Must be stable; the page's timers unless a test gives its own.
  timers?: SentenceTimers;
  /// The export's save dialog, fetch and write for drafts and books; the host's unless a test
  /// gives its own.
  runExport?: RunExport;
}

export function AppShell({ views = HOST_VIEWS, timers, runExport = runHostExport }: AppShellProps) {
  const route = useShellRoute();
  const { documents } = useEngine();
  const auth = useAuth();
  const [bus] = useState(() => new CommandBus());
  const [registry] = useState(() => new HandOverRegistry());
  // Bound once: a stream of this shell never carries the token of a later session.
  const [binding] = useState(() => auth.bindSession());
  const open = useMemo(() => openDraftOf(documents, route.localId), [documents, route.localId]);
  const saveNow = useCallback(() => bus.runAsync("save-now"), [bus]);
  // The desk is where a signed-in writer goes next, often at once (the last open draft).
  useEffect(() => {
    // A failed load is reported by the desk route itself when it is shown, and tried again then.
    preloadDeskRoute().catch((failure: unknown) => console.warn("the desk page could not be loaded ahead", failure));
  }, []);
  const makeWorkshopStream = useCallback(
    () =>
      createWorkshopStream({
        baseUrl: appEnvironment().apiBaseUrl,
        getToken: () => binding.getToken(),
        fetchImpl: hostFetch,
        onUnauthorized: () => binding.handleUnauthorized(),
      }),
    [binding],
  );

  return (
    <DeskToolsProvider openDraft={open} saveNow={saveNow} makeWorkshopStream={makeWorkshopStream}>
      <InnerSlots open={open}>
        <BookExportContext.Provider value={runExport}>
          <ShellFrame bus={bus} registry={registry} route={route} open={open} views={views} timers={timers} runExport={runExport} />
        </BookExportContext.Provider>
      </InnerSlots>
    </DeskToolsProvider>
  );
}
