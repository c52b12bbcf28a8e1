/// Deleting a draft for good where the service keeps no Trash.

import { isNotFound } from "./flowSteps";
import type { HandOver } from "./ports";

export type DeleteForeverOutcome = { outcome: "deleted" } | { outcome: "refused"; error: unknown };

export interface DeleteForeverSteps {
  handOver?: HandOver | null;
  /// The service's delete of the draft.
  request(): Promise<unknown>;
  /// Forgets the local copy (only when it was sent).
  forget(): Promise<unknown>;
}

/// Commits the open words, deletes the draft on the service and forgets the local copy. Refuses
/// without sending when the hand-over fails; a draft the service no longer has counts as deleted.
export async function deleteDraftForever(steps: DeleteForeverSteps): Promise<DeleteForeverOutcome> {
  try {
    if (steps.handOver) await steps.handOver();
  } catch (error) {
    return { outcome: "refused", error };
  }
  try {
    await steps.request();
  } catch (error) {
    if (!isNotFound(error)) return { outcome: "refused", error };
  }
  try {
    await steps.forget();
  } catch {
    // The service copy is gone; a local copy that could not be forgotten now is only a leftover
    // the writer can still delete, so the delete itself has succeeded.
  }
  return { outcome: "deleted" };
}
