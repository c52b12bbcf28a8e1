/// Moving one draft to Trash, back out of it, and deleting it from Trash for good.

import type { ServerDocument } from "../../contract";
import { hasUnsentWork } from "../../writing-core";
import { GoneForeverError, LibraryFlowError } from "./errors";
import { documentsByServerId, filingOf, forgetIfSent, handOverAndFlush, isNotFound, isUnresolved } from "./flowSteps";
import type { HandOver, TrashFlowClient, TrashFlowEngine } from "./ports";

export interface DraftTrashOutcome {
  /// `gone`: the service deleted the draft for good instead of keeping it in Trash.
  outcome: "trashed" | "gone";
  draftId: number;
  /// The local copy stayed on this desk.
  kept: boolean;
}

/// Moves a draft to Trash after committing the open page's words. Fails with "not_on_server"
/// for a draft the service never had, "needs_resolving" for one in conflict or error, and
/// passes service failures on.
export async function moveDraftToTrash(
  client: Pick<TrashFlowClient, "deleteDraft">,
  engine: TrashFlowEngine,
  localId: string,
  handOver: HandOver | null = null,
): Promise<DraftTrashOutcome> {
  await handOverAndFlush(engine, handOver);
  const doc = await engine.getDocument(localId);
  if (doc === null || doc.id === null) throw new LibraryFlowError("not_on_server");
  if (isUnresolved(doc)) throw new LibraryFlowError("needs_resolving");
  const draftId = doc.id;
  const gone = async (): Promise<DraftTrashOutcome> => ({ outcome: "gone", draftId, kept: !(await forgetIfSent(engine, localId)) });
  let deletedAt: string | undefined;
  try {
    ({ deletedAt } = await client.deleteDraft(draftId));
  } catch (error) {
    if (isNotFound(error)) return gone();
    throw error;
  }
  // A service without Trash answers without a time: the draft is already destroyed.
  if (deletedAt === undefined) return gone();
  await engine.markDeleted(localId, deletedAt);
  return { outcome: "trashed", draftId, kept: false };
}

/// Brings a draft back from Trash and the local copy in line with it. Fails with
/// `GoneForeverError` when the service no longer has it.
export async function restoreDraftFromTrash(
  client: Pick<TrashFlowClient, "restoreDraft">,
  engine: TrashFlowEngine,
  draftId: number,
): Promise<ServerDocument> {
  let restored: ServerDocument;
  try {
    ({ document: restored } = await client.restoreDraft(draftId));
  } catch (error) {
    if (!isNotFound(error)) throw error;
    const local = (await documentsByServerId(engine)).get(draftId);
    throw new GoneForeverError(local !== undefined && hasUnsentWork(local), { cause: error });
  }
  const local = (await documentsByServerId(engine)).get(draftId);
  if (local) {
    await engine.markRestored(local.localId, restored.updatedAt);
    await engine.adoptFiling([filingOf(restored)]);
  } else {
    try {
      await engine.pull(draftId);
    } catch {
      // The draft is restored on the service either way; the next pull brings it to this desk.
    }
  }
  return restored;
}

/// Deletes a trashed draft for good, then forgets the local copy unless it holds unsent words.
/// Fails with "unsent_writing" before anything is sent when the copy has such words.
export async function purgeTrashedDraft(
  client: Pick<TrashFlowClient, "purgeDraft">,
  engine: TrashFlowEngine,
  draftId: number,
  expectedRev: number,
  handOver: HandOver | null = null,
): Promise<{ kept: boolean }> {
  await handOverAndFlush(engine, handOver);
  const before = (await documentsByServerId(engine)).get(draftId);
  if (before && hasUnsentWork(before)) throw new LibraryFlowError("unsent_writing");
  await client.purgeDraft(draftId, expectedRev);
  const after = (await documentsByServerId(engine)).get(draftId);
  return { kept: after ? !(await forgetIfSent(engine, after.localId)) : false };
}
