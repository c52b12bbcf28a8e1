/// Desk tools whose replies the test hands out one by one, with a trace of the calls made.

import type { AudioPlayback, AudioRun, ReviewToolKey, RunDetail, RunList, TextReportKey, Verdict } from "../../../contract";
import type { CheckedToolResult } from "../../../session";
import type { ExpectDraft, ReviewOptions, TextReportRun } from "../../desk";
import type { ReportsDeskTools } from "../reportsDesk";
import { HeldReplies } from "../../../testing/heldReplies";

export class FakeDeskTools extends HeldReplies implements ReportsDeskTools {
  readonly reviewOptions: ReviewOptions[] = [];

  submitReview(toolKey: ReviewToolKey, options: ReviewOptions = {}): Promise<CheckedToolResult<Verdict>> {
    this.reviewOptions.push(options);
    return this.hold("submitReview", toolKey, options.expectDraftId);
  }

  readAloud(options: ExpectDraft = {}): Promise<CheckedToolResult<AudioRun>> {
    return this.hold("readAloud", options.expectDraftId);
  }

  runReport(reportKey: TextReportKey, expectDraftId: number | null): Promise<TextReportRun> {
    return this.hold("runReport", reportKey, expectDraftId);
  }

  getRuns(draftId: number): Promise<RunList> {
    return this.hold("getRuns", draftId);
  }

  getRun(draftId: number, shortId: string): Promise<RunDetail> {
    return this.hold("getRun", draftId, shortId);
  }

  getAudioPlayback(draftId: number): Promise<AudioPlayback | null> {
    return this.hold("getAudioPlayback", draftId);
  }
}
