/// The revisions of the open draft: the versions panel (inside the inspector or as the side panel
/// "Version history"), its compare view, and the line diff and rules behind them.

export { CompareView, COMPARE_FAILED, type CompareViewProps } from "./CompareView";
export { diffCounts, LINE_DIFF_CELL_BUDGET, lineDiff, type DiffLine } from "./lineDiff";
export { changeText, raterRunFor, rubricDelta, scoresOfRun, type RaterScores, type RubricDelta, type RubricRow } from "./rubricDelta";
export {
  handOverThenRequest,
  MINT_BOUND_SENTENCE,
  NO_VERSION_OPS,
  originLabel,
  PIN_FAILED,
  RESTORE_FAILED,
  restoredSentence,
  TITLE_REFUSED,
  versionOpsReducer,
  versionRows,
  versionWriteGate,
  type HandOverResult,
  type VersionOpsAction,
  type VersionOpsState,
  type VersionRow,
  type WriteGate,
} from "./versionRules";
export { VersionsPanel, type VersionsPanelProps } from "./VersionsPanel";
export {
  mayTakeTitleBack,
  offerForVersion,
  offerStands,
  renameThroughField,
  titleHeld,
  titlesDiffer,
  type DraftTitle,
} from "./titleQueries";
