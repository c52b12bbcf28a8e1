/// The writing desk of one draft, the conflict panel and the gone banner.

export { ConflictPanel, type ConflictChoice, type ConflictPanelProps } from "./ConflictPanel";
export { conflictLineDiff, type DiffLine, type LineDiff } from "./conflictLineDiff";
export { DeskPage, type DeskPageProps } from "./DeskPage";
export { DeskRoute, type DeskRouteProps, type TrashedViewProps } from "./DeskRoute";
export { GoneBanner, type GoneBannerProps } from "./GoneBanner";
export { GONE_TEXT } from "./goneCopy";
