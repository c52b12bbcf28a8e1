import { useCallback, useMemo, useRef, useSyncExternalStore } from "react";

import type { CapabilityState } from "../../session";
import { createDraftExporter, type DraftExportDeps, type ExportableDraft } from "./draftExporter";
import type { ExportFormat } from "./exportFormat";
import { EXPORT_BLOCKED_REASON, exportGate, type ExportGate } from "./exportGate";
import { runHostExport } from "./hostExport";

export interface DraftExportInputs extends Omit<DraftExportDeps, "run"> {
  /// The draft the desk has open, or null.
  open: ExportableDraft | null;
  /// The account's `export` capability.
  capability: CapabilityState;
  online: boolean;
  /// The host's dialog and write unless a test gives its own.
  run?: DraftExportDeps["run"];
}

export interface DraftExportValue {
  gate: ExportGate;
  running: boolean;
  /// The menu's `exportPiece`: the gate allows it and no draft export runs.
  itemsEnabled: boolean;
  /// The handler of the commands `export-docx` and `export-pdf`.
  exportDraft(draft: ExportableDraft, format: ExportFormat): void;
}

/// The app shell's draft export: its gate, its running mark, and the command handler.
export function useDraftExport(inputs: DraftExportInputs): DraftExportValue {
  const latest = useRef(inputs);
  latest.current = inputs;
  const exporter = useMemo(
    () =>
      createDraftExporter(() => {
        const { run = runHostExport, saveNow, fetchDraft, say } = latest.current;
        return { run, saveNow, fetchDraft, say };
      }),
    [],
  );
  const running = useSyncExternalStore(exporter.subscribe, () => exporter.running);
  const exportDraft = useCallback(
    (draft: ExportableDraft, format: ExportFormat) => void exporter.exportDraft(draft, format),
    [exporter],
  );
  const { open, capability, online } = inputs;
  const gate = exportGate(capability, online, open !== null && open.id !== null, EXPORT_BLOCKED_REASON);
  return { gate, running, itemsEnabled: gate.canExport && !running, exportDraft };
}
