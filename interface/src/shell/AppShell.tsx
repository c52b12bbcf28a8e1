/// The one component per signed-in account that owns the screen-wide state. It makes the
/// shell's command bus and hand-over registry once, works out the open draft, and puts the
/// provider slots, outermost first, around the shell's regions.

import { useCallback, useMemo, useState, type ReactNode } from "react";

import { CommandBus } from "../desktop/commandBus";
import { usePrefs } from "../desktop/usePrefs";
import { CraftAnalysisStateProvider } from "../editor/analysis";
import { ProgressProvider } from "../progress";
import { useAccount } from "../session/useAccount";
import { useDeskApi } from "../session/useDeskApi";
import { DeskToolsProvider, useDeskTools } from "../tools/desk";
import { ReportsProvider } from "../tools/reports";
import { useEngine } from "../writing-core/provider/useEngine";
import type { LocalDocument } from "../writing-core/records";
import { effectiveInspectorTab } from "./app/inspectorTabs";
import { openDraftOf } from "./app/layout";
import { ShellFrame, type ShellViews } from "./app/ShellFrame";
import type { SentenceTimers } from "./app/useShellSentence";
import { useShellRoute } from "./app/useShellRoute";
import { ConflictPanel } from "./desk";
import { HandOverRegistry, ProjectsProvider, TrashProvider } from "./library";
import { Sidebar, SidebarHandle } from "./screens";

const HOST_VIEWS: ShellViews = { Sidebar, SidebarHandle, ConflictPanel };

/// The slots that read the open draft's desk tools: reports, the analysis, books, Trash and
/// progress. The share-link, arc and inspector providers are not part of this build, so their
/// slots hold their default values.
function InnerSlots({ open, children }: { open: LocalDocument | null; children: ReactNode }) {
  const tools = useDeskTools();
  const engine = useEngine();
  const { prefs } = usePrefs();
  const { capability } = useAccount();
  const client = useDeskApi();
  const listedIds = useMemo(
    () => new Set(engine.documents.flatMap((d) => (d.id === null ? [] : [d.id]))),
    [engine.documents],
  );
  const wanted = prefs.gutterOn || (prefs.inspectorOpen && effectiveInspectorTab(prefs.inspectorTab, capability) === "scaffold");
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
            <ProgressProvider
              desk={client}
              capability={capability("progress")}
              engineStatus={engine.status}
              lastPullAt={engine.lastPullAt}
              online={engine.online}
            >
              {children}
            </ProgressProvider>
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
}

export function AppShell({ views = HOST_VIEWS, timers }: AppShellProps) {
  const route = useShellRoute();
  const { documents } = useEngine();
  const [bus] = useState(() => new CommandBus());
  const [registry] = useState(() => new HandOverRegistry());
  const open = useMemo(() => openDraftOf(documents, route.localId), [documents, route.localId]);
  const saveNow = useCallback(() => bus.runAsync("save-now"), [bus]);

  return (
    <DeskToolsProvider openDraft={open} saveNow={saveNow}>
      <InnerSlots open={open}>
        <ShellFrame bus={bus} registry={registry} route={route} open={open} views={views} timers={timers} />
      </InnerSlots>
    </DeskToolsProvider>
  );
}
