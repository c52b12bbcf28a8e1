/// Steps the trash, purge and book flows share.

import type { ServerDocument } from "../../contract";
import { DeskApiError } from "../../session/deskApiError";
import type { FilingUpdate, LocalDocument } from "../../writing-core";
import type { HandOver, TrashFlowEngine } from "./ports";

/// The draft holds a conflict the writer has not settled, or its sending stopped on an error.
export function isUnresolved(doc: LocalDocument): boolean {
  return doc.conflict !== null || doc.syncState === "error";
}

/// Every local draft the service knows, trashed ones included, by server id.
export async function documentsByServerId(engine: Pick<TrashFlowEngine, "listDocuments">): Promise<Map<number, LocalDocument>> {
  const byId = new Map<number, LocalDocument>();
  for (const doc of await engine.listDocuments({ includeDeleted: true })) {
    if (doc.id !== null) byId.set(doc.id, doc);
  }
  return byId;
}

/// Commits the open page's words, then pushes queued work out. A failed hand-over ends the flow,
/// so no service call can act on words the library does not hold yet.
export async function handOverAndFlush(engine: Pick<TrashFlowEngine, "flush">, handOver: HandOver | null | undefined): Promise<void> {
  if (handOver) await handOver();
  try {
    await engine.flush();
  } catch {
    // A flush that fails leaves the work queued for the engine's own retries; the flows check
    // the draft's unsent work themselves before they act.
  }
}

/// Forgets the local copy only when everything in it reached the service; true when it went.
export function forgetIfSent(engine: Pick<TrashFlowEngine, "forgetDocument">, localId: string): Promise<boolean> {
  return engine.forgetDocument(localId, { onlyIfSent: true });
}

/// The service said it has no such draft or book.
export function isNotFound(error: unknown): boolean {
  return error instanceof DeskApiError && error.code === "not_found";
}

/// The filing a service document reports, for the engine to adopt.
export function filingOf(doc: ServerDocument): FilingUpdate {
  return {
    id: doc.id,
    projectId: doc.projectId,
    archivedAt: doc.archivedAt,
    deletedAt: doc.deletedAt ?? null,
    updatedAt: doc.updatedAt,
  };
}
