/// The three review actions, their tool keys by draft kind, and the words the tab shows for them.

import type { DocumentKind, ReviewToolKey } from "../../contract";

export type ReviewAction = "rate" | "check" | "analyze";

export const REVIEW_ACTIONS: readonly ReviewAction[] = Object.freeze(["rate", "check", "analyze"]);

const TOOL_ENDING: Readonly<Record<ReviewAction, string>> = Object.freeze({
  rate: "rater",
  check: "checker",
  analyze: "analyzer",
});

export interface ActionCopy {
  name: string;
  description: Readonly<Record<DocumentKind, string>>;
  shortWord: string;
}

export const ACTION_COPY: Readonly<Record<ReviewAction, ActionCopy>> = Object.freeze({
  rate: {
    name: "Rate this draft",
    description: {
      poem: "A 1–10 score overall and on each of five axes.",
      story: "A 1–10 score overall and on each of six axes.",
    },
    shortWord: "Rate",
  },
  check: {
    name: "Check this draft",
    description: {
      poem: "Grammar and spelling corrections, rhyme and meter notes, and a direction for weak lines.",
      story: "A line-edit of grammar, weak sentences, and dialogue.",
    },
    shortWord: "Check",
  },
  analyze: {
    name: "Analyze this draft",
    description: {
      poem: "A close reading: themes, tone, symbols, and a stanza-by-stanza gloss.",
      story: "A close reading: characters, plot, point of view, tone and style.",
    },
    shortWord: "Analyze",
  },
});

/// The review tool key of an action for a draft of this kind (`poem-rater` … `story-analyzer`).
export function reviewToolKey(kind: DocumentKind, action: ReviewAction): ReviewToolKey {
  return `${kind}-${TOOL_ENDING[action]}` as ReviewToolKey;
}

/// The action a review tool key stands for, read from the key's ending.
export function reviewActionOf(toolKey: ReviewToolKey): ReviewAction {
  if (toolKey.endsWith("-rater")) return "rate";
  if (toolKey.endsWith("-checker")) return "check";
  return "analyze";
}

/// "Rate", "Check" or "Analyze" for a review tool key.
export function shortWordOf(toolKey: ReviewToolKey): string {
  return ACTION_COPY[reviewActionOf(toolKey)].shortWord;
}
