/// The inspector's tab list: one button per tab, only the selected one in the tab order.

import type { InspectorTabId } from "../../desktop/prefs";
import { INSPECTOR_TABS, type InspectorTabStates } from "./inspectorTabs";

export interface InspectorTabStripProps {
  active: InspectorTabId | null;
  states: InspectorTabStates;
  onSelect: (id: InspectorTabId) => void;
  running: InspectorTabId | null;
}

export function InspectorTabStrip({ active, states, onSelect, running }: InspectorTabStripProps) {
  return (
    <div className="inspector__tabs" role="tablist" aria-label="Inspector">
      {INSPECTOR_TABS.map((tab) => {
        const selected = tab.id === active;
        const soon = states.get(tab.id) !== "ready";
        return (
          <button
            key={tab.id}
            type="button"
            role="tab"
            id={`inspector-tab-${tab.id}`}
            className="inspector__tab"
            aria-selected={selected}
            tabIndex={selected ? 0 : -1}
            {...(selected ? { "aria-controls": "inspector-panel" } : {})}
            disabled={soon}
            onClick={() => {
              if (!soon) onSelect(tab.id);
            }}
          >
            {tab.label}
            {soon && <span className="inspector__soon">Soon</span>}
            {running === tab.id && (
              <span className="inspector__running">
                <span className="inspector__dot" aria-hidden="true" />
                <span className="visually-hidden">Running</span>
              </span>
            )}
          </button>
        );
      })}
    </div>
  );
}
