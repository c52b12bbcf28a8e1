/// Why a goal was refused, as the writer reads it.

import { GoalRefusalField } from "../contract";
import { DeskApiError } from "../session/deskApiError";
import { END_DATE_UNREADABLE } from "./goalFormModel";

const SENTENCES: Record<GoalRefusalField, string> = {
  unit: "Choose words, lines, stanzas or drafts.",
  cadence: "Choose a weekly goal or a deadline.",
  target: "Set a target between 1 and 10,000,000.",
  days_off: "Days off are weekdays 0–6.",
  all_days_off: "Leave at least one writing day in the week.",
  project_goal: "Goals cover the whole desk, not a single book.",
  end_date_missing: "A deadline goal needs an end date.",
  end_date_past: "That end date has already passed.",
};

export const GOAL_REFUSAL_FALLBACK = "That goal doesn't look right.";
export const END_DATE_UNREADABLE_SENTENCE = "Type the end date as year, month and day, like 2027-03-14.";

/// The sentence for a refused goal; null or an unknown word gives the general one.
export function goalRefusalSentence(field: string | null): string {
  if (field === END_DATE_UNREADABLE) return END_DATE_UNREADABLE_SENTENCE;
  const parsed = GoalRefusalField.safeParse(field);
  return parsed.success ? SENTENCES[parsed.data] : GOAL_REFUSAL_FALLBACK;
}

/// The field a failed goal change names: the service's `reason` when it is a refusal word,
/// else null (network failures and time-outs included).
export function goalRefusalOf(error: unknown): GoalRefusalField | null {
  if (!(error instanceof DeskApiError)) return null;
  const parsed = GoalRefusalField.safeParse(error.reason);
  return parsed.success ? parsed.data : null;
}
