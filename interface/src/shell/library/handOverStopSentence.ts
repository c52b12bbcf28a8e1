/// What the writer is told when a trash or delete flow stopped because the open draft's words
/// could not be handed over first. Pure.

import { HandOverFailedError } from "../../editor/handOver";

export type StoppedFlow = "trash_draft" | "trash_book" | "delete_draft";

const TOO_LONG: Record<StoppedFlow, string> = {
  trash_draft: "This piece is over the length limit, so it can't be moved to Trash until it's shortened.",
  trash_book: "The open piece is over the length limit, so its book can't be moved to Trash until it's shortened.",
  delete_draft: "This piece is over the length limit, so it can't be deleted until it's shortened.",
};
const NOT_SAVED = "That couldn't be done on this desk. Nothing was lost; try again.";

/// The sentence for a flow the hand-over stopped; null when `error` is not a hand-over failure.
export function handOverStopSentence(error: unknown, flow: StoppedFlow): string | null {
  if (!(error instanceof HandOverFailedError)) return null;
  return error.reason === "too_long" ? TOO_LONG[flow] : NOT_SAVED;
}
