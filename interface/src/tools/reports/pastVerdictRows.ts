/// How a past run reads in the past-verdicts list. Pure.

import type { RunSummary } from "../../contract";
import { shortWordOf } from "./reviewActions";

/// A past run the writer can reopen: one with a short id.
export type OpenableRun = RunSummary & { shortId: string };

export const PAST_VERDICTS_SHOWN = 5;

export function openableRuns(runs: readonly RunSummary[]): OpenableRun[] {
  return runs.filter((run): run is OpenableRun => run.shortId !== null && run.shortId !== "");
}

/// Whether a row opens its run as a verdict card: a passage note is not a verdict, and the
/// reports tab has no card for it.
export function runOpens(run: RunSummary): boolean {
  return run.tool !== "passage-feedback";
}

/// "· Note" for a passage note, else "· " and the short word of the review's action.
export function pastRunTool(run: RunSummary): string {
  return `· ${run.tool === "passage-feedback" ? "Note" : shortWordOf(run.tool)}`;
}

/// The outcome of a past run: its score out of 10, "Declined", its issue count, or "Analyzed".
export function pastRunOutcome(run: Pick<RunSummary, "score" | "issueCount">): string {
  if (run.score === null) {
    if (run.issueCount === null) return "Analyzed";
    return `${run.issueCount} ${run.issueCount === 1 ? "issue" : "issues"}`;
  }
  if (run.score === 0) return "Declined";
  return `${run.score}/10`;
}
