/// The two renderings the service makes, their display names and their save-dialog filters.

import { ExportFormat } from "../../contract";
import type { SaveDialogFilter } from "../../host/dialog";

export { ExportFormat };

export const EXPORT_FORMATS: readonly ExportFormat[] = ExportFormat.options;

export const EXPORT_FORMAT_NAMES: Readonly<Record<ExportFormat, string>> = { docx: "DOCX", pdf: "PDF" };

/// The save dialog gets exactly the one filter of the chosen format.
export const EXPORT_FILTERS: Readonly<Record<ExportFormat, SaveDialogFilter>> = {
  docx: { name: "Word document", extensions: ["docx"] },
  pdf: { name: "PDF", extensions: ["pdf"] },
};
