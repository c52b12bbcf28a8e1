/// A draft's save state as a small chip: its label and a mark whose shape and colour tell the
/// state apart at a glance.

import type { DisplaySyncState } from "../writing-core";
import { saveStateChipLabels } from "./saveState";

const MARKS: Readonly<Record<DisplaySyncState, string>> = {
  synced: "dot",
  pending: "ring",
  syncing: "ring",
  error: "diamond-error",
  conflict: "diamond-warning",
  gone_on_server: "diamond-warning",
};

/// The chip of one display state; its label is also its tooltip.
export function SyncChip({ state }: { readonly state: DisplaySyncState }) {
  const label = saveStateChipLabels[state];
  return (
    <span className={`sync-chip sync-chip--${state}`} title={label}>
      <span className={`sync-chip__mark sync-chip__mark--${MARKS[state]}`} aria-hidden="true" />
      {label}
    </span>
  );
}
