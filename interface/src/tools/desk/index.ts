/// The open draft's writing tools and the passage notes of the desk page.

export {
  affordanceLeft,
  affordancePlacement,
  FALLBACK_HEIGHT,
  FALLBACK_WIDTH,
  marginFits,
  passageGeometry,
  type AffordancePlacement,
  type Box,
  type PassageGeometry,
  type PassageGeometryInput,
  type PlacementInput,
} from "./affordanceGeometry";
export {
  buildDeskTools,
  type DeskToolsApi,
  type DeskToolsDeps,
  type DeskToolsEngine,
  type DeskToolsLive,
  type OpenDraft,
  type WorkshopStreamOperation,
} from "./buildDeskTools";
export {
  DESK_TOOLS_NOT_BOUND,
  DeskToolsContext,
  UNBOUND_DESK_TOOLS,
  type ChatStreamOptions,
  type DeskChat,
  type DeskTools,
  type ExpectDraft,
  type PassageRange,
  type ReviewOptions,
  type TextReportRun,
} from "./deskTools";
export { DeskToolsProvider, type DeskToolsProviderProps } from "./DeskToolsProvider";
export { occupiedBoxes, sheetInnerOrigin } from "./occupiedBoxes";
export { PassageAffordance, type PassageAffordanceProps } from "./PassageAffordance";
export { PassageDock, type PassageDockProps } from "./PassageDock";
export {
  createPassageNoteController,
  INITIAL_PASSAGE_NOTE_STATE,
  type PassageNote,
  type PassageNoteController,
  type PassageNoteState,
} from "./passageNoteController";
export { PassageNoteCard, PassageNoteError, type PassageNoteCardProps } from "./PassageNoteCard";
export {
  NEEDS_CONNECTION,
  PASSAGE_MAX_CHARS,
  PASSAGE_MIN_CHARS,
  passageBlockedReason,
  passageButtonState,
  passageLengthSentence,
  passageNoteOffered,
  type PassageButtonInput,
  type PassageButtonState,
} from "./passageRules";
export type { ReplayedPassages } from "./replayedPassages";
export { sha256Hex } from "./sha256Hex";
export { useDeskTools } from "./useDeskTools";
export { usePassageNote, type PassageNoteBinding } from "./usePassageNote";
