/// What the status line says when an export ends. Pure.

import type { ExportResult } from "./exportToFile";

export interface ExportSentence {
  text: string;
  tone: "polite" | "alert";
}

export const EXPORT_FAILED_SENTENCE = "The export could not be made. Nothing changed.";

export function exportSavedSentence(name: string): string {
  return `Saved ${name}.`;
}

/// The sentence for a result; a cancelled dialog says nothing.
export function exportResultSentence(result: ExportResult): ExportSentence | null {
  switch (result.kind) {
    case "saved":
      return { text: exportSavedSentence(result.filename), tone: "polite" };
    case "failed":
      return { text: EXPORT_FAILED_SENTENCE, tone: "alert" };
    case "cancelled":
      return null;
  }
}
