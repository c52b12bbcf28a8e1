/// An in-memory desk service for the engine's tests: drafts with revisions, creates recognised
/// by `clientId`, saves and resolutions recognised by `opId` (so a resent operation is
/// answered, not applied twice), and 409 conflicts when a save's base revision is stale.

import type {
  ArchiveRequest,
  CreateDraftReply,
  CreateDraftRequest,
  DocJson,
  DocumentReply,
  DraftList,
  ResolveReply,
  ResolveRequest,
  SaveDraftRequest,
  SaveReply,
  ServerDocument,
  VersionDetail,
  VersionList,
} from "../../contract";
import { docToText, jsonEqual } from "../../contract";
import { TransportError, type SyncTransport } from "../transport";

const TIME = "2026-01-05T09:00:00.000Z";
/// The first revision of a draft made under a reused id.
export const REUSED_FIRST_REV = 1_000;

/// One draft of the service, told apart from a later one under the same id.
function draftKey(doc: ServerDocument): string {
  return `${doc.id}@${doc.createdAt}`;
}

export function notFound(): TransportError {
  return new TransportError("http_4xx", { status: 404, code: "not_found", message: "not_found" });
}

export class FakeDeskService implements SyncTransport {
  readonly drafts = new Map<number, ServerDocument>();
  /// Every revision each draft has had, for restores.
  private readonly history = new Map<number, ServerDocument[]>();
  /// The draft each client id made, told apart from a later draft under a reused id by when it
  /// was made.
  private readonly byClientId = new Map<string, { id: number; createdRev: number; createdAt: string }>();
  private readonly appliedOps = new Map<string, { rev: number; body: string }>();
  private nextId = 101;
  /// The service's clock: each change happens one second after the one before.
  private changes = 0;
  private nextVersionId = 9001;

  /// Changes a draft as another device would.
  remoteEdit(id: number, contentJson: DocJson, title?: string): ServerDocument {
    const doc = this.require(id);
    const changed = { contentJson, body: docToText(contentJson), title: title ?? doc.title };
    const next = { ...doc, ...changed, rev: doc.rev + 1, updatedAt: this.tick() };
    this.put(next);
    return structuredClone(next);
  }

  /// A service that takes a resolution onto a draft made under a reused id only once it has
  /// answered a save of that draft with a conflict, and otherwise answers with the draft as it
  /// is: a resolution names no revision, so one meant for the lost draft would land on it.
  resolvesOnlyConflicts = false;
  private readonly conflicted = new Set<string>();
  private readonly underReusedId = new Set<string>();

  /// The service loses a draft (a restore from an older backup, an operator's mistake).
  lose(id: number): void {
    this.drafts.delete(id);
  }

  /// A service that reuses ids: the id of a draft it lost now names a new draft, made later.
  /// The draft starts at `rev`; a revision the lost draft never reached makes a save meant for it
  /// meet a 409 that names the new draft, rather than land on it unseen.
  reuseId(id: number, kind: ServerDocument["kind"], contentJson: DocJson, rev = 1): ServerDocument {
    const made = this.tick();
    const doc: ServerDocument = {
      id,
      ownerId: "writer-1",
      kind,
      title: "Made later",
      rev,
      contentJson,
      body: docToText(contentJson),
      projectId: null,
      formSlug: null,
      archivedAt: null,
      deletedAt: null,
      createdAt: made,
      updatedAt: made,
    };
    // The lost draft's revisions are not this draft's.
    this.history.delete(id);
    this.put(doc);
    this.underReusedId.add(draftKey(doc));
    return structuredClone(doc);
  }

  /// A restore from an older backup: the draft goes back to the revision it had then.
  restore(id: number, rev: number): void {
    const older = this.history.get(id)?.find((doc) => doc.rev === rev);
    if (!older) throw new Error(`no revision ${rev} of draft ${id}`);
    this.drafts.set(id, structuredClone(older));
  }

  /// The time of a change the service makes now.
  private tick(): string {
    this.changes += 1;
    return new Date(Date.parse(TIME) + this.changes * 1000).toISOString();
  }

  private put(doc: ServerDocument): void {
    this.drafts.set(doc.id, doc);
    this.history.set(doc.id, [...(this.history.get(doc.id) ?? []), structuredClone(doc)]);
  }

  hasApplied(opId: string): boolean {
    return this.appliedOps.has(opId);
  }

  byLocalId(localId: string): ServerDocument | null {
    const doc = this.madeFor(localId);
    return doc ? structuredClone(doc) : null;
  }

  /// The draft a client id made, while the service still has it.
  private madeFor(clientId: string): ServerDocument | null {
    const entry = this.byClientId.get(clientId);
    const doc = entry ? this.drafts.get(entry.id) : undefined;
    return doc && doc.createdAt === entry?.createdAt ? doc : null;
  }

  private require(id: number): ServerDocument {
    const doc = this.drafts.get(id);
    if (!doc) throw notFound();
    return doc;
  }

  async list(): Promise<DraftList> {
    return { documents: [...this.drafts.values()].map(({ ownerId: _o, contentJson: _c, body: _b, formSlug: _f, ...s }) => s), serverTime: TIME };
  }

  async create(body: CreateDraftRequest): Promise<CreateDraftReply> {
    const known = this.byClientId.get(body.clientId);
    const own = known ? this.madeFor(body.clientId) : null;
    // The draft this client id made is lost; the service will never make it again.
    if (known && !own) {
      throw new TransportError("http_4xx", { status: 410, code: "gone_forever", message: "gone_forever" });
    }
    if (known && own) return { document: structuredClone(own), created: false, createdRev: known.createdRev };
    const id = this.nextId++;
    const made = this.tick();
    const contentJson = body.contentJson ?? { type: "doc", content: [{ type: "paragraph" }] };
    const doc: ServerDocument = {
      id,
      ownerId: "writer-1",
      kind: body.kind,
      title: body.title ?? "Untitled draft",
      rev: 1,
      contentJson,
      body: docToText(contentJson),
      projectId: null,
      formSlug: null,
      archivedAt: null,
      deletedAt: null,
      createdAt: made,
      updatedAt: made,
    };
    this.put(doc);
    this.byClientId.set(body.clientId, { id, createdRev: 1, createdAt: made });
    return { document: structuredClone(doc), created: true, createdRev: 1 };
  }

  async load(id: number): Promise<DocumentReply> {
    return { document: structuredClone(this.require(id)) };
  }

  async save(id: number, body: SaveDraftRequest): Promise<SaveReply> {
    const doc = this.require(id);
    const seen = this.appliedOps.get(body.opId);
    if (seen) return { outcome: "noop", rev: seen.rev, body: seen.body };
    if (body.baseRev !== doc.rev) {
      this.conflicted.add(draftKey(doc));
      return { outcome: "conflict", server: structuredClone(doc), conflictVersionId: this.nextVersionId++, preserved: true };
    }
    const title = body.title ?? doc.title;
    if (jsonEqual(doc.contentJson, body.contentJson) && title === doc.title) {
      this.appliedOps.set(body.opId, { rev: doc.rev, body: doc.body });
      return { outcome: "noop", rev: doc.rev, body: doc.body };
    }
    const changed = { contentJson: body.contentJson, title, body: docToText(body.contentJson) };
    const next = { ...doc, ...changed, rev: doc.rev + 1, updatedAt: this.tick() };
    this.put(next);
    this.appliedOps.set(body.opId, { rev: next.rev, body: next.body });
    return { outcome: "saved", rev: next.rev, body: next.body };
  }

  async resolve(id: number, body: ResolveRequest): Promise<ResolveReply> {
    const doc = this.require(id);
    if (body.choice !== "keep_mine") return { document: structuredClone(doc), appliedRev: doc.rev };
    const seen = this.appliedOps.get(body.opId);
    if (seen) return { document: structuredClone(doc), appliedRev: seen.rev };
    if (this.resolvesOnlyConflicts && this.underReusedId.has(draftKey(doc)) && !this.conflicted.has(draftKey(doc))) {
      return { document: structuredClone(doc), appliedRev: doc.rev };
    }
    const next = {
      ...doc,
      contentJson: body.contentJson,
      title: body.title ?? doc.title,
      body: docToText(body.contentJson),
      rev: doc.rev + 1,
      updatedAt: this.tick(),
    };
    this.put(next);
    this.appliedOps.set(body.opId, { rev: next.rev, body: next.body });
    return { document: structuredClone(next), displacedVersionId: this.nextVersionId++, appliedRev: next.rev };
  }

  async archive(id: number, body: ArchiveRequest): Promise<DocumentReply> {
    const doc = this.require(id);
    const at = this.tick();
    const next = { ...doc, archivedAt: body.archived ? (doc.archivedAt ?? at) : null, updatedAt: at };
    this.put(next);
    return { document: structuredClone(next) };
  }

  async versions(): Promise<VersionList> {
    return { versions: [] };
  }

  async version(): Promise<VersionDetail> {
    throw notFound();
  }
}
