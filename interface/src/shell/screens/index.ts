/// The screens around the writing desk: the sidebar and its width handle, the library home and a
/// trashed draft's view. The book page, the Trash and the sign-in screen load on first use by
/// their own paths, so they are not re-exported here.

export { BookExportContext } from "./bookExport";
export { BookRow, type BookRowProps } from "./BookRow";
export { DraftRow, type DraftRowProps } from "./DraftRow";
export { homeLists, LibraryHome } from "./LibraryHome";
export { deskPath, projectPath } from "./paths";
export {
  MAX_REORDER_IDS,
  REORDER_FAILED,
  reorderDecision,
  reorderIntent,
  sendReorder,
  type ReorderDecision,
  type ReorderIntent,
  type ReorderSteps,
} from "./reorder";
export { Sidebar, type SidebarProps } from "./Sidebar";
export { clampSidebarWidth, SIDEBAR_DEFAULT_WIDTH, SIDEBAR_MAX_WIDTH, SIDEBAR_MIN_WIDTH, SidebarHandle, type SidebarHandleProps } from "./SidebarHandle";
export { TrashedDraftView } from "./TrashedDraftView";
