/// What the writer is told after the gone-draft flows. Pure.

import { HandOverFailedError } from "../../editor/handOver";
import type { KeepResult } from "../../writing-core";
import type { DeleteGoneOutcome, FilingOutcome, KeepGoneOutcome } from "./goneFlows";

export type SentenceTone = "polite" | "alert";

const MISSING = "That piece is no longer on this desk. It was already kept or deleted.";
const NOT_GONE = "Lumeno has this piece again, so nothing was deleted.";

export function keptSentence(kept: KeepResult): string {
  if (kept.filing.projectId === null) return "Kept as a new piece.";
  return "Kept as a new piece. It goes back at the end of its book once Lumeno has it; if that fails, it stays loose.";
}

/// The sentences that apply to a filing outcome, joined; null when none does.
export function filingSentence(outcome: FilingOutcome): string | null {
  const parts: string[] = [];
  if (outcome.book === "book_gone") parts.push("Its book is in Trash or deleted, so the new piece is loose.");
  if (outcome.book === "failed") {
    parts.push("The new piece couldn't go back into its book, so it's loose. Move it from its row's menu.");
  }
  if (outcome.form === "failed") parts.push("The new piece's poem form couldn't be set again. Pick it in the Scaffold tab.");
  return parts.length === 0 ? null : parts.join(" ");
}

export function handOverFailureSentence(error: unknown): string {
  if (error instanceof HandOverFailedError && error.reason === "too_long") {
    return "This piece is over the length limit, so it can't be kept as a new piece until it's shortened.";
  }
  return "That couldn't be done on this desk. Nothing was lost; try again.";
}

/// Null for `kept`: that outcome has its own sentence (`keptSentence`).
export function keepOutcomeSentence(outcome: KeepGoneOutcome): string | null {
  switch (outcome.outcome) {
    case "kept":
      return null;
    case "missing":
      return MISSING;
    case "not_gone":
      return NOT_GONE;
    case "failed":
      return handOverFailureSentence(outcome.error);
  }
}

export function deleteGoneSentence(outcome: DeleteGoneOutcome): { text: string; tone: SentenceTone } {
  switch (outcome.outcome) {
    case "deleted":
      return { text: "Deleted from this desk.", tone: "polite" };
    case "not_gone":
      return { text: NOT_GONE, tone: "polite" };
    case "missing":
      return { text: MISSING, tone: "polite" };
    case "refused":
    case "failed":
      return { text: "That piece couldn't be deleted just now. Try again.", tone: "alert" };
  }
}
