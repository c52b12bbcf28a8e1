/// The syllable gutter beside a poem, the service's analysis behind it, per-word corrections, the
/// writing sheet's geometry, verse-form ghost hints and the mapping of a selection to lines.

export { analysisRefusalOf, type AnalysisRefusal } from "./analysisRefusal";
export { ANALYSIS_DELAY_MS, createAnalysisRunner, type AnalysisRunner, type AnalysisRunnerOptions } from "./analysisRunner";
export { correctionRows, MAX_SYLLABLES, MIN_SYLLABLES, stepAllowed, type CorrectionRow, type LocalCorrection } from "./correctionRows";
export {
  CraftAnalysisContext,
  DEFAULT_CRAFT_ANALYSIS_STATE,
  type AnalysisBindings,
  type CraftAnalysisState,
  type CraftDeskApi,
  type DeskReport,
  type InsertAtCaret,
  type PublishedDesk,
} from "./craftAnalysisState";
export { CraftAnalysisStateProvider, type CraftAnalysisStateProviderProps } from "./CraftAnalysisStateProvider";
export { craftRegionState, type CraftRegionState } from "./craftRegionState";
export { DialogFrame, type DialogFrameComponent, type DialogFrameProps } from "./DialogFrame";
export { placeCells, sameCells, type MeasuredTops, type MeasureLine } from "./cellTops";
export { caretLineIndex, docLines, gutterCells, lineAtPos, totalSyllables, type DocLine, type GutterCell, type MatchedCell } from "./docLines";
export { GhostHints, type GhostHintsProps } from "./GhostHints";
export { GHOST_HINTS_LABEL, ghostHints, ghostMoreSentence, type GhostHintSet } from "./ghostHints";
export { analysisSignature, exceedsGutterLimit, GUTTER_MAX_CHARS, GUTTER_MAX_LINES } from "./gutterLimit";
export { GutterLane, type GutterLaneProps } from "./GutterLane";
export { gutterVisible, type GutterVisibilityInput } from "./gutterVisible";
export {
  CORRECTION_DIALOG_WIDTH,
  placeCorrectionDialog,
  type CorrectionAnchor,
  type CorrectionPlacement,
  type ViewportSize,
} from "./placeCorrectionDialog";
export { createTintDispatcher, rhymeFamily, rhymeTintSpans, tintSignature, type TintInputs } from "./rhymeTints";
export { runAnalysis } from "./runAnalysis";
export { docBlockTexts, lineRangeLabel, selectionLines, type PassageSelection, type SelectionEnd } from "./selectionLines";
export {
  computeSheetLayout,
  laneShowsMeter,
  laneShowsRhyme,
  sameSheetLayout,
  type LaneForm,
  type LaneWidths,
  type SheetLayout,
  type SheetLayoutInput,
} from "./sheetLayout";
export {
  gutterCellLabel,
  gutterLimitSentence,
  noRhymeSentence,
  syllableCountLabel,
  syllableCountSentence,
  type CellLabelInput,
} from "./syllableSentences";
export { useCraftAnalysisState, useCraftDesk } from "./useCraftAnalysisState";
