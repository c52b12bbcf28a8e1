/// The reports tab of the inspector: per-draft slots for review runs, text reports and the
/// read-aloud run, the gates and copy of its controls, and its views.

export { draftFacts, type DraftFacts } from "./draftFacts";
export { openableRuns, pastRunOutcome, pastRunTool, PAST_VERDICTS_SHOWN, type OpenableRun } from "./pastVerdictRows";
export { PastVerdicts, type PastVerdictsProps } from "./PastVerdicts";
export { NEEDS_CONNECTION, NOTHING_YET, readAloudGate, reportsCondition, SAVE_FIRST, type Gate, type ReadAloudGateInput } from "./gates";
export { AI_NOTE, buildReportRows, READING_LABEL, type ReportRow, type ReportRows, type ReportRowsInput } from "./reportRows";
export { createReportsStore, DEFAULT_REPORTS, type ReportsController, type ReportsStore, type SubmitOptions } from "./reportsController";
export type { ReportsDeskTools } from "./reportsDesk";
export { ReportsProvider, type ReportsProviderProps } from "./ReportsProvider";
export { ReportsTab, verdictAnnouncement, type ReportsTabProps } from "./ReportsTab";
export { INITIAL_SLOT, type PendingRun, type ReportsSlot } from "./reportsSlot";
export { ACTION_COPY, reviewActionOf, reviewToolKey, shortWordOf, type ReviewAction } from "./reviewActions";
export {
  buildSubmitBlock,
  overLimitSentence,
  SINGLE_LINE_HINT,
  SUBMIT_STATUS,
  type SubmitBlock,
  type SubmitBlockInput,
  type SubmitCell,
} from "./submitBlock";
export { AIM_MAX_LENGTH, focusSubmitCell, SubmitBlockView, type SubmitBlockViewProps } from "./SubmitBlockView";
export { useReports } from "./useReports";
