/// The flows for a draft the service no longer has: keep its words as a new piece, put that
/// piece back in its book and form, delete the local copy, or close it.

import { FormSlug, type ProjectDetail } from "../../contract";
import { isGoneOnServer, type KeepResult, type LocalDocument } from "../../writing-core";
import { isNotFound } from "./flowSteps";
import type { HandOver } from "./ports";

export type KeepGoneOutcome =
  | { outcome: "kept"; result: KeepResult }
  | { outcome: "missing" }
  | { outcome: "not_gone" }
  | { outcome: "failed"; error: unknown };

export interface KeepGoneSteps {
  handOver?: HandOver | null;
  /// The engine's keep-as-new of the gone draft.
  keepAsNew(): Promise<KeepResult | null>;
  /// The gone draft as the library holds it now.
  getDocument?: () => Promise<LocalDocument | null>;
  /// Opens the new piece (by its localId) where the gone draft was open.
  open?: (localId: string) => void | Promise<void>;
}

async function readOrNone(read: (() => Promise<LocalDocument | null>) | undefined): Promise<LocalDocument | null> {
  if (!read) return null;
  try {
    return await read();
  } catch {
    // A draft that cannot be read is treated as absent: the caller's answer then rests on the
    // step that did run.
    return null;
  }
}

/// Keeps a gone draft's words as a new piece, after committing the open page's words.
export async function keepGoneAsNew(steps: KeepGoneSteps): Promise<KeepGoneOutcome> {
  try {
    if (steps.handOver) await steps.handOver();
  } catch (error) {
    return { outcome: "failed", error };
  }
  let result: KeepResult | null;
  try {
    result = await steps.keepAsNew();
  } catch (error) {
    // The keep refuses a draft the service has again; tell the writer that rather than a failure.
    const doc = await readOrNone(steps.getDocument);
    if (doc !== null && !isGoneOnServer(doc)) return { outcome: "not_gone" };
    return { outcome: "failed", error };
  }
  if (result === null) return { outcome: "missing" };
  if (steps.open) await steps.open(result.localId);
  return { outcome: "kept", result };
}

export type BookFiling = "none" | "not_sent" | "restored" | "moved_by_member" | "book_gone" | "failed";
export type FormFiling = "none" | "not_sent" | "restored" | "failed";
export interface FilingOutcome {
  book: BookFiling;
  form: FormFiling;
}

export interface RestoreFilingSteps {
  /// The new piece's server id once the service has it, or null.
  waitForServerId(localId: string): Promise<number | null>;
  bookExists(bookId: number): Promise<boolean>;
  move(draftId: number, bookId: number): Promise<unknown>;
  setForm(draftId: number, formSlug: FormSlug): Promise<unknown>;
  /// The book the new piece is filed in now, by its localId.
  currentProjectId(localId: string): Promise<number | null>;
}

/// Puts a kept piece back into the book and verse form of the draft it came from, once the
/// service has it. Never fails: each part reports `failed` by itself.
export async function restoreFiling(kept: KeepResult, steps: RestoreFilingSteps): Promise<FilingOutcome> {
  const { projectId, formSlug } = kept.filing;
  const record: FilingOutcome = { book: projectId === null ? "none" : "not_sent", form: formSlug === null ? "none" : "not_sent" };
  if (projectId === null && formSlug === null) return record;
  let serverId: number | null;
  try {
    serverId = await steps.waitForServerId(kept.localId);
  } catch {
    // Waiting never settles with a failure in practice; one that does means the piece was not sent.
    serverId = null;
  }
  if (serverId === null) return record;
  if (projectId !== null) record.book = await refile(kept.localId, serverId, projectId, steps);
  if (formSlug !== null) record.form = await reform(serverId, formSlug, steps);
  return record;
}

async function refile(localId: string, serverId: number, bookId: number, steps: RestoreFilingSteps): Promise<BookFiling> {
  try {
    if ((await steps.currentProjectId(localId)) !== null) return "moved_by_member";
    if (!(await steps.bookExists(bookId))) return "book_gone";
    // The writer may have filed the piece while the book was being checked; their choice wins.
    if ((await steps.currentProjectId(localId)) !== null) return "moved_by_member";
    await steps.move(serverId, bookId);
    return "restored";
  } catch {
    // Reported as `failed`; the sentence tells the writer to move it from its row's menu.
    return "failed";
  }
}

async function reform(serverId: number, formSlug: string, steps: RestoreFilingSteps): Promise<FormFiling> {
  const slug = FormSlug.safeParse(formSlug);
  if (!slug.success) return "failed";
  try {
    await steps.setForm(serverId, slug.data);
    return "restored";
  } catch {
    // Reported as `failed`; the sentence points the writer to the Scaffold tab.
    return "failed";
  }
}

/// Whether a book is still in use: false once it is in Trash or the service no longer has it;
/// other failures are passed on.
export async function bookExists(load: () => Promise<ProjectDetail>): Promise<boolean> {
  try {
    const detail = await load();
    return detail.project.deletedAt === null || detail.project.deletedAt === undefined;
  } catch (error) {
    if (isNotFound(error)) return false;
    throw error;
  }
}

export type DeleteGoneOutcome =
  | { outcome: "deleted" }
  | { outcome: "not_gone" }
  | { outcome: "missing" }
  | { outcome: "refused" }
  | { outcome: "failed"; error: unknown };

export interface DeleteGoneSteps {
  handOver?: HandOver | null;
  /// Leaves the draft's desk page, and completes once it has gone.
  leave?: () => Promise<unknown>;
  /// The engine's delete of a gone draft; true when the copy was removed.
  forget(): Promise<boolean>;
  getDocument(): Promise<LocalDocument | null>;
}

/// Deletes the local copy of a gone draft. The writer has confirmed that these words go, so a
/// failed hand-over does not stop it.
export async function deleteGoneCopy(steps: DeleteGoneSteps): Promise<DeleteGoneOutcome> {
  try {
    if (steps.handOver) await steps.handOver();
  } catch {
    // Deliberately ignored: the words being committed are the ones the writer asked to delete.
  }
  if (steps.leave) await steps.leave();
  let forgotten: boolean;
  try {
    forgotten = await steps.forget();
  } catch (error) {
    return { outcome: "failed", error };
  }
  if (forgotten) return { outcome: "deleted" };
  let doc: LocalDocument | null;
  try {
    doc = await steps.getDocument();
  } catch {
    // Without a reading the copy may still be there, so the delete counts as refused.
    return { outcome: "refused" };
  }
  if (doc === null) return { outcome: "missing" };
  return isGoneOnServer(doc) ? { outcome: "refused" } : { outcome: "not_gone" };
}

export type CloseGoneOutcome = { closed: true } | { closed: false; error: unknown };

/// Closes a gone draft's desk page after committing its words; the page stays when they could
/// not be committed.
export async function closeGoneDraft(steps: { handOver?: HandOver | null; leave(): Promise<unknown> | void }): Promise<CloseGoneOutcome> {
  try {
    if (steps.handOver) await steps.handOver();
  } catch (error) {
    return { closed: false, error };
  }
  await steps.leave();
  return { closed: true };
}
