/// Desk tools whose replies the test hands out one by one, with a trace of the calls made.

import type { AudioPlayback, AudioRun, ReviewToolKey, RunDetail, RunList, TextReportKey, Verdict } from "../../../contract";
import type { ExpectDraft, ReviewOptions, TextReportRun } from "../../desk";
import type { ReportsDeskTools } from "../reportsDesk";

interface Waiting {
  call: string;
  resolve(value: unknown): void;
  reject(error: unknown): void;
}

export class FakeDeskTools implements ReportsDeskTools {
  /// Each call as "name:arg,arg".
  readonly trace: string[] = [];
  readonly reviewOptions: ReviewOptions[] = [];
  private readonly waiting: Waiting[] = [];

  submitReview(toolKey: ReviewToolKey, options: ReviewOptions = {}): Promise<{ cached: boolean; result: Verdict }> {
    this.reviewOptions.push(options);
    return this.wait("submitReview", toolKey, options.expectDraftId);
  }

  readAloud(options: ExpectDraft = {}): Promise<{ cached: boolean; result: AudioRun }> {
    return this.wait("readAloud", options.expectDraftId);
  }

  runReport(reportKey: TextReportKey, expectDraftId: number | null): Promise<TextReportRun> {
    return this.wait("runReport", reportKey, expectDraftId);
  }

  getRuns(draftId: number): Promise<RunList> {
    return this.wait("getRuns", draftId);
  }

  getRun(draftId: number, shortId: string): Promise<RunDetail> {
    return this.wait("getRun", draftId, shortId);
  }

  getAudioPlayback(draftId: number): Promise<AudioPlayback | null> {
    return this.wait("getAudioPlayback", draftId);
  }

  /// Names of the calls still waiting for their reply, oldest first.
  get open(): string[] {
    return this.waiting.map((w) => w.call);
  }

  /// Answers the oldest waiting call of that name.
  reply(call: string, value: unknown): void {
    this.take(call).resolve(value);
  }

  fail(call: string, error: unknown): void {
    this.take(call).reject(error);
  }

  private take(call: string): Waiting {
    const index = this.waiting.findIndex((w) => w.call === call);
    if (index === -1) throw new Error(`no waiting ${call}; open: ${this.open.join(", ")}`);
    const [waiting] = this.waiting.splice(index, 1);
    return waiting as Waiting;
  }

  private wait<T>(call: string, ...args: unknown[]): Promise<T> {
    this.trace.push(`${call}:${args.map(String).join(",")}`);
    return new Promise<T>((resolve, reject) => {
      this.waiting.push({ call, resolve: resolve as (value: unknown) => void, reject });
    });
  }
}
