/// The rules behind the revisions of the open draft: the line diff, the rubric deltas, the version
/// rows and the title queries the shell shares with the versions panel. The panel and its compare
/// view load on first use (imported by their own paths), so they are not re-exported here: a
/// static re-export would hold them in the script every screen reads.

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
export {
  mayTakeTitleBack,
  offerForVersion,
  offerStands,
  renameThroughField,
  titleHeld,
  titlesDiffer,
  type DraftTitle,
} from "./titleQueries";
