/// The inspector: the side panel beside the open draft with its six tabs. The workshop stays
/// mounted while another tab shows, so a reply in progress keeps arriving.

import { useEffect, useMemo, useState } from "react";
import type { InspectorTabId } from "../../desktop/prefs";
import { useAccount } from "../../session";
import type { TitleCoordination, ShellSentence } from "../../screen-kit/shellContext";
import type { LocalDocument } from "../../writing-core";
import { useEngineState, type EngineState } from "../../writing-core/provider";
import { CraftTab, ScaffoldTab } from "../craft";
import { ReportsTab, useReports } from "../reports";
import { VersionsPanel } from "../revisions/VersionsPanel";
import { SharePanel } from "../share";
import { activeInspectorTab, inspectorTabOf, inspectorTabStates } from "./inspectorTabs";
import { InspectorTabStrip } from "./InspectorTabStrip";
import { WorkshopTab, type HeaderAction } from "./WorkshopTab";

export interface InspectorProps {
  doc: LocalDocument;
  tab: InspectorTabId;
  onTab: (id: InspectorTabId) => void;
  onClose: () => void;
  online: boolean;
  onSay: (sentence: Pick<ShellSentence, "text" | "tone">) => void;
  titles: TitleCoordination | null;
}

const pulledAt = ({ lastPullAt }: EngineState) => lastPullAt;

export function Inspector({ doc, tab, onTab, onClose, online, onSay, titles }: InspectorProps) {
  const account = useAccount();
  const lastPullAt = useEngineState(pulledAt);
  const reports = useReports();
  const [headerAction, setHeaderAction] = useState<HeaderAction | null>(null);
  const states = useMemo(() => inspectorTabStates(account.capability), [account.capability]);
  const active = activeInspectorTab(tab, states);

  useEffect(() => {
    if (active !== null && active !== tab) onTab(active);
  }, [active, tab, onTab]);

  const pending = reports.state.pending;
  const running = pending !== null && pending.kind !== "report" ? "reports" : null;

  return (
    <section className="side-panel inspector" aria-label="Inspector">
      <header className="inspector__head">
        <p className="inspector__eyebrow">{active === null ? "INSPECTOR" : inspectorTabOf(active).eyebrow}</p>
        <div className="inspector__actions">
          {headerAction && (
            <button type="button" className="text-button" onClick={headerAction.run}>
              {headerAction.label}
            </button>
          )}
          <button type="button" className="text-button" onClick={onClose}>
            Close
          </button>
        </div>
      </header>
      <InspectorTabStrip active={active} states={states} onSelect={onTab} running={running} />
      {active === null && <p className="inspector__body">Soon</p>}
      {active !== null && active !== "workshop" && (
        <div className="inspector__body" id="inspector-panel" role="tabpanel" aria-labelledby={`inspector-tab-${active}`}>
          {active === "reports" && <ReportsTab doc={doc} online={online} />}
          {active === "craft" && <CraftTab online={online} />}
          {active === "scaffold" && <ScaffoldTab doc={doc} online={online} />}
          {active === "revisions" && <VersionsPanel doc={doc} embedded onSay={onSay} titles={titles} />}
          {active === "share" && <SharePanel doc={doc} online={online} />}
        </div>
      )}
      <WorkshopTab
        doc={doc}
        online={online}
        hidden={active !== "workshop"}
        onHeaderAction={setHeaderAction}
        pulledAt={lastPullAt}
      />
    </section>
  );
}
