/// Keeping one side of a conflict, after committing the open page's words.

import { docToText } from "../../contract";
import { HandOverFailedError } from "../../editor/handOver";
import type { LocalDocument } from "../../writing-core";
import { KeepRefusedError, LibraryFlowError } from "./errors";
import type { HandOver } from "./ports";

type Choice = "keep_mine" | "keep_server";

export interface KeepServerSteps {
  handOver?: HandOver | null;
  resolve(localId: string, choice: Choice): Promise<unknown>;
}

export interface KeepMineSteps extends KeepServerSteps {
  /// The draft as the library holds it.
  stored(localId: string): Promise<LocalDocument | null>;
}

async function handOverForKeep(handOver: HandOver | null | undefined): Promise<void> {
  if (!handOver) return;
  try {
    await handOver();
  } catch (error) {
    if (error instanceof HandOverFailedError) {
      throw new KeepRefusedError(error.reason === "too_long" ? "too_long" : "not_saved", null, { cause: error });
    }
    throw error;
  }
}

/// Settles the conflict with the service's words. A failed hand-over is `KeepRefusedError`.
export async function keepServerVersion(localId: string, steps: KeepServerSteps): Promise<void> {
  await handOverForKeep(steps.handOver);
  await steps.resolve(localId, "keep_server");
}

/// Settles the conflict with the writer's own words, unless they are over `limit` (UTF-16 units
/// of their text): then `KeepRefusedError` `too_long` with their length, and nothing is resolved.
/// A draft whose conflict is already gone is left as it is.
export async function keepMyVersion(localId: string, limit: number, steps: KeepMineSteps): Promise<void> {
  await handOverForKeep(steps.handOver);
  const doc = await steps.stored(localId);
  if (doc === null) throw new LibraryFlowError("keep_unavailable");
  if (doc.conflict === null) return;
  const length = docToText(doc.contentJson).length;
  if (length > limit) throw new KeepRefusedError("too_long", length);
  await steps.resolve(localId, "keep_mine");
}
