/// The change of the rater's scores between two compared versions. Pure.

import type { RunDetail, RunList } from "../../contract";

export interface RaterScores {
  overall: number;
  scores: Readonly<Record<string, number>>;
}

export interface RubricRow {
  label: string;
  before: number;
  after: number;
  change: number;
}

export interface RubricDelta {
  rows: RubricRow[];
  overall: RubricRow;
}

const AXES: readonly (readonly [string, string])[] = [
  ["imagery", "Imagery"],
  ["rhythm", "Rhythm"],
  ["originality", "Originality"],
  ["emotion", "Emotion"],
  ["craft", "Craft"],
];

const RATERS = new Set(["poem-rater", "story-rater"]);

/// The short id of the first rater run of a version number, or null.
export function raterRunFor(runs: RunList | null, versionNumber: number): string | null {
  const run = runs?.runs.find((r) => r.versionNumber === versionNumber && RATERS.has(r.tool) && r.shortId !== null);
  return run?.shortId ?? null;
}

/// The scores of a fetched rater run, or null when the run carries none.
export function scoresOfRun(run: RunDetail): RaterScores | null {
  const verdict = run.verdict as { overallScore?: unknown; scores?: unknown };
  if (typeof verdict.overallScore !== "number" || typeof verdict.scores !== "object" || verdict.scores === null) return null;
  return { overall: verdict.overallScore, scores: verdict.scores as Record<string, number> };
}

/// Rows for the axes present in both records, then "Overall"; null unless both sides have scores.
export function rubricDelta(before: RaterScores | undefined, after: RaterScores | undefined): RubricDelta | null {
  if (!before || !after) return null;
  // Scores may carry a decimal; rounding to tenths keeps 7.3 − 6.1 from reading 1.1999999.
  const row = (label: string, b: number, a: number): RubricRow => ({ label, before: b, after: a, change: Math.round((a - b) * 10) / 10 });
  const rows = AXES.filter(([key]) => typeof before.scores[key] === "number" && typeof after.scores[key] === "number").map(([key, label]) =>
    row(label, before.scores[key]!, after.scores[key]!),
  );
  return { rows, overall: row("Overall", before.overall, after.overall) };
}

/// "—" for no change, "+N" for a rise, "−N" (U+2212) for a fall.
export function changeText(change: number): string {
  if (change === 0) return "—";
  return change > 0 ? `+${change}` : `\u2212${Math.abs(change)}`;
}
