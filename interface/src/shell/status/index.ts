/// The status line at the foot of every route page, and the two notices the app shell shows
/// above it.

export { StatusLine, type StatusLineProps } from "./StatusLine";
export { TrashNotice, type TrashNoticeProps } from "./TrashNotice";
export { UpdateNotice, type UpdateNoticeProps } from "./UpdateNotice";
export type { StatusCraft, StatusProject } from "./statusItems";
