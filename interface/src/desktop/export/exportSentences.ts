/// What the status line says when an export ends. Pure.

import type { ExportResult } from "./exportToFile";

export interface ExportSentence {
  text: string;
  tone: "polite" | "alert";
  /// The status line makes room for all of it rather than cut it: a file name cut to a few
  /// letters, and no folder, does not tell the writer where the export went.
  whole?: boolean;
}

export const EXPORT_FAILED_SENTENCE = "The export could not be made. Nothing changed.";

export function exportSavedSentence(name: string, folder: string | null = null): string {
  return folder === null ? `Saved ${name}.` : `Saved ${name} in ${folder}.`;
}

/// The sentence for a result; a cancelled dialog says nothing.
export function exportResultSentence(result: ExportResult): ExportSentence | null {
  switch (result.kind) {
    case "saved":
      return { text: exportSavedSentence(result.filename, result.folder), tone: "polite", whole: true };
    case "failed":
      return { text: EXPORT_FAILED_SENTENCE, tone: "alert" };
    case "cancelled":
      return null;
  }
}
