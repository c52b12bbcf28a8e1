/// The writer's arc: the provider that reads the overview and asks for reports, the region of
/// the library home, and the report screen.

export { ArcProvider, type ArcDesk, type ArcProviderProps } from "./ArcProvider";
export { ArcRegion, type ArcRegionProps } from "./ArcRegion";
export { ArcReportList, REPORT_ROWS_SHOWN, type ArcReportListProps } from "./ArcReportList";
export { ArcReportRoute, reportIdOf } from "./ArcReportRoute";
export { ArcReportView, BACK_LABEL, type ArcReportViewProps } from "./ArcReportView";
export { runArcRequest, type ArcRequestSteps } from "./arcRequest";
export {
  ARC_NOT_MOUNTED,
  ArcContext,
  arcInertReason,
  arcView,
  UNPROVIDED_ARC,
  type ArcRead,
  type ArcRequestResult,
  type ArcState,
  type ArcView,
} from "./arcState";
export {
  ARC_READY_ELSEWHERE,
  arcRefusalSentence,
  ASK_ANYWAY,
  citationText,
  METHOD_LINE,
  movementSentence,
  REPORT_NOT_ON_DESK,
  resultsLabel,
  shortDateLabel,
  type DateFormat,
} from "./arcWords";
export { useArc } from "./useArc";
