/// Handing the open editor's words over before another action touches the draft.

import { z } from "zod";

import type { EditorController } from "./editorController";

export const HandOverFailureReason = z.enum(["not_saved", "too_long"]);
export type HandOverFailureReason = z.infer<typeof HandOverFailureReason>;

/// The words could not be written (`not_saved`), or the body is over the limit and so was not
/// committed (`too_long`).
export class HandOverFailedError extends Error {
  override readonly name = "HandOverFailedError";
  readonly reason: HandOverFailureReason;

  constructor(reason: HandOverFailureReason, options?: { cause?: unknown }) {
    super(`hand_over_failed:${reason}`, options);
    this.reason = reason;
  }
}

export type HandOverChecks = {
  /// The held body was last refused as too long and has not changed since.
  overLimit: () => boolean;
  /// The last write into the engine failed.
  saveFailed: () => boolean;
};

/// Commits everything typed into the engine, or fails with `HandOverFailedError`. Two tries:
/// words typed while the first commit ran are taken by the second.
export async function handOverEdits(controller: EditorController, checks: HandOverChecks): Promise<void> {
  let failure: { error: unknown } | null = null;
  for (let attempt = 0; attempt < 2 && controller.pending() && !checks.overLimit(); attempt++) {
    try {
      await controller.commitNow();
    } catch (error) {
      // The commit operation threw: the words were not written. Callers know only the two
      // reasons, so this becomes `not_saved` once the other commits have ended.
      failure = { error };
      break;
    }
  }
  await controller.settled();
  if (failure !== null) throw new HandOverFailedError("not_saved", { cause: failure.error });
  if (checks.saveFailed()) throw new HandOverFailedError("not_saved");
  if (controller.pending()) throw new HandOverFailedError(checks.overLimit() ? "too_long" : "not_saved");
}
