/// Which of a verse form's template lines still wait to be written. Pure.

/// How many unwritten template lines show at once.
const VISIBLE_HINTS = 4;

export const GHOST_HINTS_LABEL = "The form's unwritten lines";

export type GhostHintSet = { visible: string[]; more: number };

/// The template lines after the `written` ones: the next four to show, and how many follow.
export function ghostHints(template: readonly string[], written: number): GhostHintSet {
  const rest = template.slice(Math.max(0, written));
  return { visible: rest.slice(0, VISIBLE_HINTS), more: Math.max(0, rest.length - VISIBLE_HINTS) };
}

export function ghostMoreSentence(more: number): string {
  return `… ${more} more lines to the full form`;
}
