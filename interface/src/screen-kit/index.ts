/// The vocabulary the shell's screens, the tools and the progress region share: titles, times,
/// save states, counts, the library's grouping, the row menu and the menu that shows it, the sync
/// chip, quick open's matching, the dialog frame and the confirmation built on it, the overlay
/// layers, and the words of the Trash. Quick open and the new book dialog load on first use, so
/// they are imported by their own paths.

export { ConfirmDialog, type ConfirmDialogProps } from "./ConfirmDialog";
export { ContextMenu, type ContextMenuProps } from "./ContextMenu";
export type { ContextMenuItem } from "./contextMenuItem";
export { bookPiecesText, bookRowLabel, countedNoun, countText, piecesLabel, versionsLabel } from "./counts";
export { bookErrorSentence, deleteGate, RESOLVE_FIRST, type DeleteGate, type DeleteGateInput } from "./deleteGate";
export {
  otherBooks,
  regroupLibrary,
  setAsideCount,
  type BookGroup,
  type LibraryGroupInput,
  type LibraryGrouping,
  type LibraryGroups,
} from "./libraryGroups";
export { actionsButtonAnchor, keyboardAnchor, menuPosition, submenuPosition, type Point } from "./menuPlacement";
export { Modal, type ModalProps } from "./Modal";
export { useOverlayOpen } from "./overlayLayers";
export { QUICK_OPEN_LIMIT, quickOpenMatches } from "./quickOpenMatches";
export { saveStateChipLabels, saveStateSentence } from "./saveState";
export { SyncChip } from "./SyncChip";
export { dayMonthTime, dayMonthYear, editTimeLabel, relativeTime, type TimeFormat } from "./timeLabels";
export { displayTitle, isDefaultTitle, titleFieldText, UNTITLED_LABEL } from "./titles";
export { writerText } from "./writerText";
export {
  looseRestoreSentence,
  purgeFailure,
  purgeQuestion,
  reachSentence,
  restoreFailure,
  TRASH_TEXT,
  type PurgeQuestion,
  type RestoreFailure,
} from "./trashCopy";
export { trashRows, trashWord, type TrashBookRow, type TrashDraftRow, type TrashRow, type TrashWord } from "./trashRows";
export { actionsLabel, useRowMenu, type RowMenu } from "./useRowMenu";
