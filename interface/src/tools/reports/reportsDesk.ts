/// The members of the desk tools the reports tab and its read-aloud section call. The app shell
/// passes its whole `DeskTools` record.

import type { DeskTools } from "../desk";

export type ReportsDeskTools = Pick<DeskTools, "submitReview" | "readAloud" | "runReport" | "getRuns" | "getRun" | "getAudioPlayback">;
