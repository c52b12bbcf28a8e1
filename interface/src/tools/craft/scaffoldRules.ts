/// The Scaffold tab's decisions: what shows for the chosen form, the refrain and radif actions
/// offered from the written lines, and the checklist rows. Pure: reads no editor or engine state.

import type { FormCheck, Scaffold } from "../../contract";
import { gutterLimitSentence } from "../../editor/analysis";

export const STORY_SENTENCE = "The scaffold reads poems — a story has no form to hold.";
export const SAVE_FIRST_SENTENCE = "Save to Lumeno first";
export const NEEDS_CONNECTION = "Needs a connection";
export const NO_FORM_SENTENCE =
  "Pick a form and the desk holds the frame for you — line hints in the margin, refrains tracked, and a checklist that grades the draft against the form's rules as you write. Free verse needs none of it; that's the default.";
export const NO_RADIF_REASON =
  "Write the opening couplet first — both of its lines end on the same phrase, and that phrase becomes the radif.";
export const INSERT_NOTE = "Inserts at the caret — never automatic.";
export const CHECKING_SENTENCE = "Checking the draft against the form…";

export type ScaffoldConditionInput = {
  kind: "poem" | "story";
  overCap: boolean;
  onService: boolean;
  online: boolean;
  capability: "available" | "absent" | "unknown";
};

/// The condition line above the tab, or null when there is none.
export function scaffoldConditionLine(input: ScaffoldConditionInput): string | null {
  if (input.kind === "story") return STORY_SENTENCE;
  if (input.overCap) return gutterLimitSentence;
  if (!input.onService) return SAVE_FIRST_SENTENCE;
  if (!input.online || input.capability === "unknown") return NEEDS_CONNECTION;
  return null;
}

export type ScaffoldFlags = {
  hasForm: boolean;
  showNameAndBlurb: boolean;
  showHints: boolean;
  showRefrains: boolean;
  showChecklist: boolean;
  showNoFormLine: boolean;
  unknownFormSlug: string | null;
};

/// What the tab shows for the chosen form and the known scaffold of that form.
export function scaffoldFlags(formSlug: string | null, scaffold: Scaffold | null): ScaffoldFlags {
  const hasForm = formSlug !== null;
  const known = hasForm && scaffold !== null;
  return {
    hasForm,
    showNameAndBlurb: known,
    showHints: known,
    showRefrains: known && scaffold.refrains !== null,
    showChecklist: hasForm,
    showNoFormLine: !hasForm,
    unknownFormSlug: hasForm && !known ? formSlug : null,
  };
}

/// The draft's written lines: its plain text split at line breaks, trimmed, blanks dropped.
export function writtenLines(body: string): string[] {
  return body
    .split(/\r\n|\r|\n/)
    .map((line) => line.trim())
    .filter((line) => line !== "");
}

/// A line's words for the radif: punctuation other than apostrophes (straight or typographic)
/// and hyphens removed, leading and trailing apostrophes stripped. Each word is compared
/// lower-cased with its apostrophes made straight, and inserted as written, so "I" and "don’t"
/// go in as the writer spelt them.
function radifWords(line: string): { shown: string; key: string }[] {
  const reduced = line
    .replace(/[^\p{L}\p{N}\s'\u2019-]/gu, "")
    .replace(/\s+/g, " ")
    .trim();
  if (reduced === "") return [];
  return reduced.split(" ").map((word) => {
    const shown = word.replace(/^['\u2019]+|['\u2019]+$/g, "");
    return { shown, key: shown.toLowerCase().replace(/\u2019/g, "'") };
  });
}

/// The ghazal's radif: the phrase both lines of the opening couplet end on, each line keeping at
/// least one word of its own; null when there is none.
export function refrainEnding(lines: readonly string[]): string | null {
  if (lines.length < 2) return null;
  const first = radifWords(lines[0] ?? "");
  const second = radifWords(lines[1] ?? "");
  const most = Math.min(first.length, second.length) - 1;
  let common = 0;
  while (common < most && first[first.length - 1 - common]!.key === second[second.length - 1 - common]!.key) common += 1;
  if (common < 1) return null;
  return first
    .slice(first.length - common)
    .map((word) => word.shown)
    .join(" ");
}

export type RefrainAction = {
  sourceLine: number;
  label: string;
  insert: string | null;
  disabledReason: string | null;
};

/// The refrain (or radif) insertions a scaffold offers for the written lines.
export function refrainActions(scaffold: Pick<Scaffold, "slug" | "refrains">, lines: readonly string[]): RefrainAction[] {
  const refrains = scaffold.refrains;
  if (refrains === null || refrains.length === 0) return [];
  if (scaffold.slug === "ghazal") {
    const radif = refrainEnding(lines);
    return [
      {
        sourceLine: 1,
        label: radif === null ? "Insert radif" : `Insert radif “${radif}”`,
        insert: radif,
        disabledReason: radif === null ? NO_RADIF_REASON : null,
      },
    ];
  }
  return refrains.map(({ sourceLine }) => {
    const line = lines[sourceLine - 1];
    const present = line !== undefined && line.trim() !== "";
    return {
      sourceLine,
      label: `Insert refrain (line ${sourceLine})`,
      insert: present ? line : null,
      disabledReason: present ? null : `Write line ${sourceLine} first — it becomes this refrain.`,
    };
  });
}

export type CheckState = "ok" | "warn" | "error";

/// A checklist row's state and the words after its dot.
export function checkMark(passed: FormCheck["passed"]): { state: CheckState; word: string } {
  if (passed === true) return { state: "ok", word: " — met" };
  if (passed === "approx") return { state: "warn", word: " — close" };
  return { state: "error", word: " — not yet" };
}

/// Whether the checklist is hidden: no checks although an analysis is present and none runs.
export function checklistHidden(checks: readonly FormCheck[] | null, hasAnalysis: boolean, analysing: boolean): boolean {
  return (checks === null || checks.length === 0) && hasAnalysis && !analysing;
}

/// The legend under the condition line: meter and rhyme scheme, those present.
export function scaffoldLegend(meterSummary: string | null, rhymeScheme: string | null): string | null {
  const parts = [meterSummary, rhymeScheme].filter((part): part is string => part !== null && part !== "");
  return parts.length === 0 ? null : parts.join(" · ");
}
