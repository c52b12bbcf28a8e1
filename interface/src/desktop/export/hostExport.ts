/// The export's steps bound to the host: the native save dialog and the file write it grants.

import { saveDialog } from "../../host/dialog";
import { writeFile } from "../../host/fs";
import type { ExportFile } from "../../session";
import { EXPORT_FILTERS, type ExportFormat } from "./exportFormat";
import { exportToFile, type ExportResult, type ExportTarget } from "./exportToFile";

/// The native save dialog, proposing `defaultName` with the format's one filter; null on cancel.
export function saveExportDialog(defaultName: string, format: ExportFormat): Promise<string | null> {
  return saveDialog({ defaultPath: defaultName, filters: [EXPORT_FILTERS[format]] });
}

/// Writes the whole file at a path the save dialog returned.
export function writeExportFile(path: string, bytes: Uint8Array): Promise<void> {
  return writeFile(path, bytes);
}

/// Runs one export through the host. `fetchBytes` commits the open words (`save-now`) and asks
/// the service for the rendering. Never rejects: a failure is the `failed` result.
export type RunExport = (target: ExportTarget, format: ExportFormat, fetchBytes: () => Promise<ExportFile>) => Promise<ExportResult>;

export const runHostExport: RunExport = (target, format, fetchBytes) =>
  exportToFile(target, format, { save: saveExportDialog, fetchBytes, write: writeExportFile });
