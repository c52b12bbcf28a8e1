/// Export, paper and time-zone reports: what the app shell and the book page call.
export { createDraftExporter, type DraftExportDeps, type DraftExporter, type ExportableDraft } from "./draftExporter";
export { exportFileName } from "./exportFileName";
export { EXPORT_FILTERS, EXPORT_FORMAT_NAMES, EXPORT_FORMATS, type ExportFormat } from "./exportFormat";
export { EXPORT_BLOCKED_REASON, exportGate, type ExportGate } from "./exportGate";
export { EXPORT_FAILED_SENTENCE, exportResultSentence, exportSavedSentence, type ExportSentence } from "./exportSentences";
export { exportToFile, type ExportFailureStage, type ExportResult, type ExportSteps, type ExportTarget } from "./exportToFile";
export { runHostExport, saveExportDialog, writeExportFile, type RunExport } from "./hostExport";
export {
  initialPaperSyncState,
  paperSyncStep,
  type PaperSyncAction,
  type PaperSyncEffect,
  type PaperSyncState,
  type PaperSyncStep,
} from "./paperSync";
export { createPaperSyncDriver, type PaperSyncDriver, type PaperSyncPorts } from "./paperSyncDriver";
export { createTimeZoneGuard, detectTimeZone, reportTimeZone, type TimeZoneGuard } from "./timeZone";
export { useDraftExport, type DraftExportInputs, type DraftExportValue } from "./useDraftExport";
export { usePaperSync, type PaperSyncInputs, type PaperSyncValue } from "./usePaperSync";
export { useTimeZoneReport, type TimeZoneReportInputs } from "./useTimeZoneReport";
