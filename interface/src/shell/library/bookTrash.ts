/// Moving a book to Trash, back out of it, and deleting it from Trash for good, with the local
/// copies of its drafts brought in line.

import { hasUnsentWork } from "../../writing-core";
import { LibraryFlowError } from "./errors";
import { documentsByServerId, forgetIfSent, handOverAndFlush } from "./flowSteps";
import type { HandOver, TrashFlowClient, TrashFlowEngine } from "./ports";

/// Moves a book to Trash after committing the open page's words; service failures are passed on.
export async function moveBookToTrash(
  client: Pick<TrashFlowClient, "deleteProject">,
  engine: TrashFlowEngine,
  bookId: number,
  handOver: HandOver | null = null,
): Promise<void> {
  await handOverAndFlush(engine, handOver);
  const reply = await client.deleteProject(bookId);
  if (reply.deletedAt === undefined || reply.trashedDraftIds === undefined) {
    // A service without Trash freed the book's drafts instead; a pull shows where they went.
    try {
      await engine.pullAll();
    } catch {
      // The book is gone either way; the next pull brings its drafts' new filing.
    }
    return;
  }
  const local = await documentsByServerId(engine);
  for (const id of reply.trashedDraftIds) {
    const doc = local.get(id);
    if (doc) await engine.markDeleted(doc.localId, reply.deletedAt);
  }
}

/// Brings a book and its drafts back from Trash; drafts not on this desk are pulled one by one.
export async function restoreBookFromTrash(
  client: Pick<TrashFlowClient, "restoreProject">,
  engine: TrashFlowEngine,
  bookId: number,
): Promise<void> {
  const reply = await client.restoreProject(bookId);
  const local = await documentsByServerId(engine);
  for (const id of reply.restoredDraftIds) {
    const doc = local.get(id);
    if (doc) {
      await engine.markRestored(doc.localId);
      continue;
    }
    try {
      await engine.pull(id);
    } catch {
      // The draft is restored on the service; the next pull brings it to this desk.
    }
  }
}

/// Deletes a trashed book and its drafts for good; answers how many local copies stayed
/// because they hold unsent words. Fails with "unsent_writing" before anything is sent when a
/// draft of the book has such words.
export async function purgeBook(
  client: Pick<TrashFlowClient, "purgeProject">,
  engine: TrashFlowEngine,
  bookId: number,
  handOver: HandOver | null = null,
): Promise<{ kept: number }> {
  await handOverAndFlush(engine, handOver);
  const filed = (await engine.listDocuments({ includeDeleted: true })).filter((doc) => doc.projectId === bookId);
  if (filed.some(hasUnsentWork)) throw new LibraryFlowError("unsent_writing");
  const reply = await client.purgeProject(bookId);
  const local = await documentsByServerId(engine);
  let kept = 0;
  for (const id of reply.purgedDraftIds) {
    const doc = local.get(id);
    if (doc && !(await forgetIfSent(engine, doc.localId))) kept += 1;
  }
  return { kept };
}
