/// Small verdicts, runs and recordings for the reports tab's tests.

import type { AudioPlayback, RunDetail, RunSummary, Verdict } from "../../../contract";
import type { TextReportRun } from "../../desk";

export function poemRating(versionNumber: number | null = 3, overallScore = 7): Verdict {
  return {
    tool: "poem-rater",
    shortId: "abc123def",
    versionNumber,
    permalinkPath: "/r/abc123def",
    verdict: {
      overallScore,
      scores: { imagery: 7, rhythm: 6, originality: 8, emotion: 7, craft: 6 },
      basics: [],
      whatsWorking: [],
      suggestions: [],
      oneLineVerdict: "A quiet poem.",
      encouragement: "Keep going.",
    },
  };
}

export function storedRun(shortId: string, versionNumber = 2): RunDetail {
  return { ...poemRating(versionNumber), shortId, versionId: 40 + versionNumber, createdAt: "2026-12-01T10:00:00Z" };
}

export function runSummary(fields: Partial<RunSummary> = {}): RunSummary {
  return {
    tool: "poem-rater",
    shortId: "run000001",
    permalinkPath: null,
    versionId: 41,
    versionNumber: 1,
    createdAt: "2026-12-01T10:00:00Z",
    score: 7,
    issueCount: null,
    ...fields,
  };
}

export const ECHOES_RUN: TextReportRun = {
  reportKey: "echoes",
  cached: false,
  result: { report: "echoes", ok: true, unit: "line", items: [], wordCount: 12, score: 0 },
};

export function audioPlayback(url = "https://audio.example/reading.mp3", expiresInSeconds = 600): AudioPlayback {
  return { url, expiresInSeconds, durationSec: 42, bodyHash: "hash-1", renderedAt: "2026-12-01T10:00:00Z" };
}
