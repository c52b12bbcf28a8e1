/// One request for a writer's-arc report, from sending it to the answer the shell acts on.

import type { ArcOverview, ArcRequestReply, FullArcReport } from "../../contract";
import { arcErrorCode, arcRefusalSentence, isUnclearFailure } from "./arcWords";
import type { ArcRequestResult } from "./arcState";

export interface ArcRequestSteps {
  send(): Promise<ArcRequestReply>;
  /// Keeps a whole report for later reading.
  cache(report: FullArcReport): void;
  reloadAccount(): Promise<void>;
  /// A forced overview read; answers that read's overview, or null when it failed.
  readOverview(): Promise<ArcOverview | null>;
}

/// Sends the request and answers what came of it. `before` is the overview on show when the
/// writer asked: a report missing from it that shows afterwards was written by this request.
export async function runArcRequest(steps: ArcRequestSteps, before: ArcOverview | null): Promise<ArcRequestResult> {
  const noted = new Set(before?.reports.map((report) => report.id) ?? []);
  let reply: ArcRequestReply;
  try {
    reply = await steps.send();
  } catch (error) {
    if (isUnclearFailure(error)) {
      const fresh = await steps.readOverview();
      const found = fresh?.reports.find((report) => !noted.has(report.id));
      if (found !== undefined) return { kind: "recovered", id: found.id };
    }
    if (arcErrorCode(error) === "not_eligible") void steps.readOverview();
    return { kind: "refusal", text: arcRefusalSentence(error) };
  }
  steps.cache(reply.report);
  // The report is written whatever these two say; they only bring the counts up to date.
  await Promise.allSettled([steps.reloadAccount(), steps.readOverview()]);
  return { kind: "report", report: reply.report };
}
