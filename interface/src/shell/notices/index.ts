/// The two notices the app shell shows above the status line.

export { TrashNotice, type TrashNoticeProps } from "./TrashNotice";
export { UpdateNotice, type UpdateNoticeProps } from "./UpdateNotice";
