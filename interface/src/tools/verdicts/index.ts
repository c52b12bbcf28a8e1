/// The verdict and text report cards of the reports tab, their building blocks and the text a
/// verdict's Copy button writes.

export { PoemAnalysisBody, StoryAnalysisBody } from "./AnalysisBodies";
export { PoemCheckBody, StoryCheckBody } from "./CheckBodies";
export { poemCheckIndex, storyCheckIndex, type CheckIndex } from "./checkIndex";
export { poemRatingParts, storyRatingParts, type RaterPart, type RaterPartKey } from "./raterParts";
export { PoemRatingBody, StoryRatingBody } from "./RatingBodies";
export { TextReportBody } from "./TextReportBody";
export { TextReportCard, type TextReportCardProps } from "./TextReportCard";
export { COPIED_MS, systemClipboard, useCopied, type WriteClipboard } from "./useCopied";
export { verdictAsText } from "./verdictAsText";
export {
  ScoreRow,
  VerdictGroup,
  VerdictItem,
  VerdictList,
  VerdictSection,
  VerdictSub,
  type ScoreRowProps,
  type VerdictGroupProps,
  type VerdictItemProps,
  type VerdictSectionProps,
} from "./VerdictBlocks";
export { VerdictBody } from "./VerdictBody";
export { EARLIER_VERSION, VerdictCard, verdictCardLabel, type ShownVerdict, type VerdictCardProps } from "./VerdictCard";
export { figure, REPORT_LABELS, reviewShortWord } from "./verdictWords";
