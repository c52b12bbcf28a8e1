/// The Craft tab: the rhyme finder and the browser of poetic devices, under a two-tab strip whose
/// choice the preferences keep.

import { useId, useRef, useState, type KeyboardEvent } from "react";

import { usePrefs } from "../../desktop/usePrefs";
import type { CraftSubTab } from "../../desktop/prefs";
import { craftRegionState } from "../../editor/analysis";
import { useCapability } from "../../session";
import { DeviceList } from "./DeviceList";
import { DevicePageView } from "./DevicePageView";
import { RhymeFinder } from "./RhymeFinder";

const SUB_TABS: readonly { id: CraftSubTab; label: string }[] = [
  { id: "rhymes", label: "Rhymes" },
  { id: "devices", label: "Devices" },
];

export interface CraftTabProps {
  online: boolean;
}

export function CraftTab({ online }: CraftTabProps) {
  const capability = useCapability("craft");
  const { prefs, setPrefs } = usePrefs();
  const [device, setDevice] = useState<string | null>(null);
  const baseId = useId();
  const tabs = useRef<(HTMLButtonElement | null)[]>([]);
  const region = craftRegionState(capability, online);

  if (region.soon) return <p className="meta craft-tab__soon">Soon</p>;

  const selected = prefs.craftSubTab;
  const select = (tab: CraftSubTab) => {
    // "Rhymes" forgets the open device so that "Devices" opens on the list again.
    if (tab === "rhymes") setDevice(null);
    setPrefs({ craftSubTab: tab });
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "ArrowRight" && event.key !== "ArrowLeft") return;
    event.preventDefault();
    const at = SUB_TABS.findIndex((tab) => tab.id === selected);
    const step = event.key === "ArrowRight" ? 1 : -1;
    const next = (at + step + SUB_TABS.length) % SUB_TABS.length;
    const tab = SUB_TABS[next];
    if (tab === undefined) return;
    select(tab.id);
    tabs.current[next]?.focus();
  };

  return (
    <div className="craft-tab">
      <div className="craft-tab__strip" role="tablist" aria-label="Craft" onKeyDown={onKeyDown}>
        {SUB_TABS.map((tab, i) => (
          <button
            key={tab.id}
            ref={(node) => {
              tabs.current[i] = node;
            }}
            id={`${baseId}-${tab.id}`}
            type="button"
            role="tab"
            className="craft-tab__tab"
            aria-selected={tab.id === selected}
            aria-controls={`${baseId}-panel`}
            tabIndex={tab.id === selected ? 0 : -1}
            onClick={() => select(tab.id)}
          >
            {tab.label}
          </button>
        ))}
      </div>
      <div className="craft-tab__panel" id={`${baseId}-panel`} role="tabpanel" aria-labelledby={`${baseId}-${selected}`}>
        {selected === "rhymes" ? (
          <RhymeFinder blocked={region.blocked} />
        ) : device === null ? (
          <DeviceList onOpen={setDevice} />
        ) : (
          <DevicePageView slug={device} onBack={() => setDevice(null)} />
        )}
      </div>
    </div>
  );
}
