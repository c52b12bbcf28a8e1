/// The open draft's export as the app shell runs it from the menu: one draft export at a time,
/// `save-now` before the service is asked, and the result said on the status line.

import type { ExportFile } from "../../session";
import type { ExportFormat } from "./exportFormat";
import { exportResultSentence, type ExportSentence } from "./exportSentences";
import type { ExportResult } from "./exportToFile";
import type { RunExport } from "./hostExport";

export interface DraftExportDeps {
  run: RunExport;
  /// The command `save-now`: the editor commits and the engine flushes.
  saveNow(): Promise<void>;
  /// The desk client's draft export.
  fetchDraft(id: number, format: ExportFormat): Promise<ExportFile>;
  say(sentence: ExportSentence): void;
}

/// The draft as the export needs it: its server id (null until the service has it) and title.
export interface ExportableDraft {
  id: number | null;
  title: string;
}

export interface DraftExporter {
  readonly running: boolean;
  /// Does nothing (null) without a server id or while a draft export runs.
  exportDraft(draft: ExportableDraft, format: ExportFormat): Promise<ExportResult | null>;
  /// Hears every change of `running`.
  subscribe(listener: () => void): () => void;
}

export function createDraftExporter(deps: () => DraftExportDeps): DraftExporter {
  let running = false;
  const listeners = new Set<() => void>();
  const setRunning = (value: boolean) => {
    running = value;
    for (const listener of [...listeners]) listener();
  };

  return {
    get running() {
      return running;
    },
    async exportDraft(draft, format) {
      const id = draft.id;
      if (id === null || running) return null;
      const { run, saveNow, fetchDraft, say } = deps();
      setRunning(true);
      try {
        const result = await run({ kind: "draft", id, title: draft.title }, format, async () => {
          await saveNow();
          return fetchDraft(id, format);
        });
        const sentence = exportResultSentence(result);
        if (sentence !== null) say(sentence);
        return result;
      } finally {
        setRunning(false);
      }
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
