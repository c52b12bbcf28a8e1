/// The words the verdict and report cards share: each review's short word, each report's
/// label, counted nouns and figures. Pure.

import type { ReviewToolKey, TextReportKey } from "../../contract";

/// "Rate", "Check" or "Analyze", read back from the tool key's ending.
export function reviewShortWord(tool: ReviewToolKey): string {
  if (tool.endsWith("-rater")) return "Rate";
  if (tool.endsWith("-checker")) return "Check";
  return "Analyze";
}

export const REPORT_LABELS: Readonly<Record<TextReportKey, string>> = Object.freeze({
  echoes: "Echoes",
  rhythm: "Rhythm",
  pacing: "Pacing",
  "meter-wobble": "Meter wobble",
  "dialogue-tags": "Dialogue tags",
  "cliched-rhymes": "Clichéd rhymes",
  "abstract-concrete": "Abstract vs concrete",
  benchmark: "Corpus benchmark",
});

const figures = new Intl.NumberFormat("en-US", { maximumFractionDigits: 2 });

/// A figure with US grouping and at most two decimals, trailing zeros dropped (2.50 → 2.5).
export function figure(value: number): string {
  return figures.format(value);
}

/// "1 item", "3 items"; the plural may be given for nouns that do not take a plain "s".
export function counted(n: number, noun: string, plural = `${noun}s`): string {
  return `${figure(n)} ${n === 1 ? noun : plural}`;
}

/// A score as the service gave it, out of ten.
export function scoreText(score: number): string {
  return String(score);
}

export const DECLINED = "Declined";

/// The part label of a numbered part of a rating: "§01 · Sub-scores".
export function numberedLabel(index: number, label: string): string {
  return `§${String(index).padStart(2, "0")} · ${label}`;
}
