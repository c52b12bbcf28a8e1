/// The lines of the text report cards. Pure.

import type { TextReportResult } from "../../contract";
import { counted, figure } from "./verdictWords";

type Made<K extends string> = Extract<TextReportResult, { report: K; ok: true }>;

/// Unit words come from the result and always take a plural "s".
export const units = (unit: string) => `${unit}s`;

export const NO_ECHOES = "No repeated content words — every echo here is deliberate or absent.";
export const NOTHING_TO_WEIGH = "Nothing to weigh yet.";
export const NO_DIALOGUE_TAGS = "No dialogue tags found.";
export const NO_SETTLED_METER = "No settled meter — that may be the point.";
export const EVERY_LINE_HOLDS = "Every judged line holds the meter.";

export function echoesLine(report: Made<"echoes">): string {
  return `${counted(report.items.length, "echo", "echoes")} · ${figure(report.wordCount)} words`;
}

export function echoRow(item: Made<"echoes">["items"][number], unit: string): string {
  return `${item.term} ×${figure(item.count)} ${units(unit)} ${item.units.map((u) => u + 1).join(", ")}`;
}

export function rhythmLine(report: Made<"rhythm">): string {
  return `${report.verdict} · ${figure(report.lengths.length)} ${units(report.unit)} · avg ${figure(report.mean)} words`;
}

export interface Bar {
  x: number;
  y: number;
  width: number;
  height: number;
}

export const CHART_HEIGHT = 44;
const BAR_WIDTH = 6;
const BAR_STEP = 9;
const BAR_MAX = 42;
const BAR_MIN = 2;

/// One bar per unit standing on the bottom, scaled to the longest.
export function rhythmBars(lengths: readonly number[]): { width: number; bars: Bar[] } {
  const longest = Math.max(0, ...lengths);
  const bars = lengths.map((length, index) => {
    // Every length of zero still shows a stub rather than dividing by nothing.
    const height = Math.max(BAR_MIN, longest > 0 ? (length / longest) * BAR_MAX : 0);
    return { x: BAR_STEP * index, y: CHART_HEIGHT - height, width: BAR_WIDTH, height };
  });
  return { width: Math.max(BAR_WIDTH, BAR_STEP * lengths.length - 3), bars };
}

export function wordsPer(unit: string, counts: readonly number[]): string {
  return `Words per ${unit}: ${counts.map(figure).join(", ")}.`;
}

export function pacingLine(report: Made<"pacing">): string {
  return `${figure(report.units.length)} ${units(report.unit)} · darker = heavier`;
}

export function pacingOpacity(weight: number): number {
  return 0.12 + weight * 0.78;
}

export function dialogueTagsLine(report: Made<"dialogue-tags">): string {
  return [
    `${figure(report.saidCount)} said/asked`,
    `${figure(report.alternativeCount)} alternatives`,
    `${figure(report.adverbAfterTagCount)} with -ly`,
    `${figure(report.densityPer1000Words)} per 1,000 words`,
  ].join(" · ");
}

export function meterLine(report: Made<"meter-wobble">): string {
  return `${report.dominant} · ${figure(report.conforming)} of ${figure(report.total)} lines hold it`;
}

export function wobbleSyllables(wobble: Made<"meter-wobble">["wobbles"][number]): string {
  return `${figure(wobble.syllables)} syll${wobble.hint ? ` · ${wobble.hint}` : ""}`;
}

export function benchmarkLine(report: Made<"benchmark">): string {
  return `against ${figure(report.comparison.sampleSize)} public-domain ${report.comparison.formKey} drafts`;
}

export function middleHalf(row: Made<"benchmark">["comparison"]["rows"][number]): string {
  return `${figure(row.p25)} – ${figure(row.p75)} (median ${figure(row.p50)})`;
}

/// The narration's reading, split into paragraphs at blank lines.
export function paragraphs(text: string): string[] {
  return text
    .split(/\n[ \t]*\n/)
    .map((paragraph) => paragraph.trim())
    .filter((paragraph) => paragraph !== "");
}
