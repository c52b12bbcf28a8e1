/// The book page's export: the gate that says whether a book may be exported now, its
/// sentences, and the export flow the shell hands the page (the save dialog, the fetch and the
/// write), which the page reaches through `BookExportContext`.

import { createContext } from "react";
import type { CapabilityState, ExportFile } from "../../session";

export type ExportFormat = "docx" | "pdf";

export const EXPORT_FORMATS: readonly { readonly format: ExportFormat; readonly label: string }[] = [
  { format: "docx", label: "DOCX" },
  { format: "pdf", label: "PDF" },
];

export interface BookExportTarget {
  readonly kind: "project";
  readonly id: number;
  readonly title: string;
}

export type BookExportResult = { readonly kind: "saved"; readonly filename: string } | { readonly kind: "cancelled" } | { readonly kind: "failed" };

/// Runs one export: asks where to save, calls `fetchBytes` for the rendering, writes the file.
export type RunBookExport = (target: BookExportTarget, format: ExportFormat, fetchBytes: () => Promise<ExportFile>) => Promise<BookExportResult>;

/// The export flow of this shell; without one the book page offers no export.
export const BookExportContext = createContext<RunBookExport | null>(null);

export interface BookExportGate {
  readonly canExport: boolean;
  readonly reason: string | null;
}

/// Whether the book may be exported now, and what to say when it may not.
export function bookExportGate(capability: CapabilityState, online: boolean, hasPieces: boolean): BookExportGate {
  if (!hasPieces) return { canExport: false, reason: null };
  if (capability === "absent") return { canExport: false, reason: "Soon" };
  if (!online || capability === "unknown") return { canExport: false, reason: "Needs a connection" };
  return { canExport: true, reason: null };
}

export const EXPORT_FAILED = "The export could not be made. Nothing changed.";

export function exportSavedSentence(filename: string): string {
  return `Saved ${filename}.`;
}
