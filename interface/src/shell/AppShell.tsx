/// The one component per signed-in account that owns the screen-wide state. It makes the
/// shell's command bus and hand-over registry once and puts the provider slots, outermost first,
/// around the shell's regions; each slot that reads the open draft picks it from the engine itself.

import { useCallback, useEffect, useMemo, useState, type ReactNode } from "react";

import { CommandBus } from "../desktop/commandBus";
import { runHostExport, type RunExport } from "../desktop/export";
import { usePrefs } from "../desktop/usePrefs";
import { CraftAnalysisStateProvider, type CraftAnalysisStateProviderProps } from "../editor/analysis/CraftAnalysisStateProvider";
import { hostFetch } from "../host/fetch";
import { ProgressProvider } from "../progress/ProgressProvider";
import { ArcProvider } from "../progress/arc/ArcProvider";
import { appEnvironment } from "../session/appEnvironment";
import { useAccount } from "../session/useAccount";
import { useAuth } from "../session/useAuth";
import { useDeskApi } from "../session/useDeskApi";
import { DeskToolsProvider, type DeskToolsProviderProps } from "../tools/desk/DeskToolsProvider";
import { useDeskTools } from "../tools/desk/useDeskTools";
import { InspectorHandle } from "../tools/inspector/InspectorHandle";
import { activeInspectorTab, inspectorTabStates } from "../tools/inspector/inspectorTabs";
import { workshopStreamOnFirstUse } from "../tools/inspector/workshopStreamOnFirstUse";
import { ReportsProvider } from "../tools/reports/ReportsProvider";
import { LinkRevealProvider } from "../tools/share/LinkRevealProvider";
import type { EngineState } from "../writing-core/provider/engineContext";
import { sameFields, useEngineState } from "../writing-core/provider/useEngineState";
import type { LocalDocument } from "../writing-core/records";
import { LazyConflictPanel, LazyInspector, LazyVersionsPanel } from "./app/firstUse";
import { openDraftOf } from "./app/layout";
import { ShellFrame, type ShellFrameProps, type ShellViews } from "./app/ShellFrame";
import type { SentenceTimers } from "./app/useShellSentence";
import { useShellRoute } from "./app/useShellRoute";
import { preloadDeskRoute } from "./desk/LazyDeskRoute";
import { HandOverRegistry, ProjectsProvider, TrashProvider } from "./library";
import { BookExportContext } from "./screens/bookExport";
import { Sidebar } from "./screens/Sidebar";
import { SidebarHandle } from "./screens/SidebarHandle";

const HOST_VIEWS: ShellViews = {
  Sidebar,
  SidebarHandle,
  ConflictPanel: LazyConflictPanel,
  VersionsPanel: LazyVersionsPanel,
  Inspector: LazyInspector,
  InspectorHandle,
};

const connection = ({ status, online, lastPullAt }: EngineState) => ({ status, online, lastPullAt });

/// The service ids of the listed drafts, the same set while a draft's save changes only its record.
const serviceIds = ({ serviceIds }: EngineState): ReadonlySet<number> => serviceIds;

/// The listed draft of the desk route (see `openDraftOf`). Only a change of its record renders the
/// caller again: each slot that reads the open draft picks it here, so a save of the open draft
/// renders those slots and the frame, not every slot around them.
function useOpenDraft(localId: string | null): LocalDocument | null {
  return useEngineState(useCallback((state: EngineState) => openDraftOf(state.documents, localId), [localId]));
}

function OpenDraftTools({ localId, ...props }: Omit<DeskToolsProviderProps, "openDraft"> & { localId: string | null }) {
  return <DeskToolsProvider openDraft={useOpenDraft(localId)} {...props} />;
}

function OpenDraftAnalysis({ localId, ...props }: Omit<CraftAnalysisStateProviderProps, "doc"> & { localId: string | null }) {
  return <CraftAnalysisStateProvider doc={useOpenDraft(localId)} {...props} />;
}

function OpenDraftFrame(props: Omit<ShellFrameProps, "open">) {
  return <ShellFrame open={useOpenDraft(props.route.localId)} {...props} />;
}

/// The slots inside the desk tools, outermost first: reports, the analysis, books, Trash, the
/// revealed share links, progress and the writer's arc.
function InnerSlots({ localId, children }: { localId: string | null; children: ReactNode }) {
  const tools = useDeskTools();
  const openId = useEngineState(useCallback((state: EngineState) => openDraftOf(state.documents, localId)?.id ?? null, [localId]));
  const engine = useEngineState(connection, sameFields);
  const listedIds = useEngineState(serviceIds);
  const { prefs } = usePrefs();
  const { capability, refresh: reloadAccount } = useAccount();
  const client = useDeskApi();
  const tabStates = useMemo(() => inspectorTabStates(capability), [capability]);
  const wanted = prefs.gutterOn || (prefs.inspectorOpen && activeInspectorTab(prefs.inspectorTab, tabStates) === "scaffold");
  return (
    <ReportsProvider openId={openId} tools={tools} listedIds={listedIds}>
      <OpenDraftAnalysis
        localId={localId}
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
      </OpenDraftAnalysis>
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
  const auth = useAuth();
  const [bus] = useState(() => new CommandBus());
  const [registry] = useState(() => new HandOverRegistry());
  // Bound once: a stream of this shell never carries the token of a later session.
  const [binding] = useState(() => auth.bindSession());
  const saveNow = useCallback(() => bus.runAsync("save-now"), [bus]);
  // The desk is where a signed-in writer goes next, often at once (the last open draft).
  useEffect(() => {
    // A failed load is reported by the desk route itself when it is shown, and tried again then.
    preloadDeskRoute().catch((failure: unknown) => console.warn("the desk page could not be loaded ahead", failure));
  }, []);
  const makeWorkshopStream = useCallback(
    () =>
      workshopStreamOnFirstUse({
        baseUrl: appEnvironment().apiBaseUrl,
        getToken: () => binding.getToken(),
        fetchImpl: hostFetch,
        onUnauthorized: () => binding.handleUnauthorized(),
      }),
    [binding],
  );

  return (
    <OpenDraftTools localId={route.localId} saveNow={saveNow} makeWorkshopStream={makeWorkshopStream}>
      <InnerSlots localId={route.localId}>
        <BookExportContext.Provider value={runExport}>
          <OpenDraftFrame bus={bus} registry={registry} route={route} views={views} timers={timers} runExport={runExport} />
        </BookExportContext.Provider>
      </InnerSlots>
    </OpenDraftTools>
  );
}
