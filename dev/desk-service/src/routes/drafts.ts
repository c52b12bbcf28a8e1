/// The draft calls: listing, create, load, save with its conflict form, resolve, archive,
/// trash, restore, destroy, and moving a draft between books.

import {
  type ArchiveRequest,
  BODY_LIMITS,
  type CreateDraftRequest,
  DESK_CALLS,
  DRAFT_ENDPOINTS,
  type DocJson,
  type MovePieceRequest,
  type ResolveRequest,
  Rev,
  type SaveDraftRequest,
  docToText,
  jsonEqual,
} from "../contract";
import { Refusal, invalid, json, notFound } from "../reply";
import { type RequestContext, type RouteSpec, fromCall } from "../route";
import {
  type DraftRecord,
  accountOf,
  addVersion,
  addWords,
  countWords,
  createDraft,
  iso,
  piecesOf,
  writeWords,
} from "../state";
import { documentSummary, serverDocument } from "../views";
import { draftOf, projectOf } from "./common";

/// Refused words a draft may keep as conflict versions per hour before the service stops
/// preserving them (and says so with `preserved` false).
const PRESERVED_PER_HOUR = 20;
const HOUR_MS = 3_600_000;

function checkBodyLimit(draft: Pick<DraftRecord, "kind">, contentJson: DocJson): void {
  if (docToText(contentJson).length > BODY_LIMITS[draft.kind]) {
    throw new Refusal(413, "payload_too_large", `a ${draft.kind} holds at most ${BODY_LIMITS[draft.kind]} characters`);
  }
}

function applyWords(ctx: RequestContext, draft: DraftRecord, contentJson: DocJson, title: string): void {
  const before = countWords(draft.body);
  writeWords(draft, contentJson, title, ctx.now);
  addWords(accountOf(ctx.state, ctx.userId), ctx.now, countWords(draft.body) - before);
}

function list(ctx: RequestContext) {
  const withTrashed = ctx.query.get("include") === "trashed";
  const documents = [...ctx.state.drafts.values()]
    .filter((d) => d.ownerId === ctx.userId && (withTrashed || d.deletedAt === null))
    .sort((a, b) => a.id - b.id)
    .map(documentSummary);
  const purged = ctx.state.purged
    .filter((p) => p.ownerId === ctx.userId)
    .map((p) => ({ id: p.id, purgedAt: iso(p.purgedAt) }));
  return json(200, { documents, serverTime: iso(ctx.now), purged });
}

function create(ctx: RequestContext) {
  const body = ctx.body as CreateDraftRequest;
  const mine = [...ctx.state.drafts.values()].filter((d) => d.ownerId === ctx.userId);
  const existing = mine.find((d) => d.clientId === body.clientId);
  if (existing !== undefined) {
    return json(200, { document: serverDocument(existing), created: false, createdRev: existing.createdRev });
  }
  if (ctx.state.purged.some((p) => p.ownerId === ctx.userId && p.clientId === body.clientId)) {
    throw new Refusal(410, "gone_forever", "this draft was destroyed and cannot be made again");
  }
  if (body.contentJson !== undefined) checkBodyLimit(body, body.contentJson);
  const draft = createDraft(ctx.state, {
    ownerId: ctx.userId,
    kind: body.kind,
    title: body.title ?? "",
    contentJson: body.contentJson ?? null,
    projectId: null,
    clientId: body.clientId,
    at: ctx.now,
  });
  addWords(accountOf(ctx.state, ctx.userId), ctx.now, countWords(draft.body));
  return json(201, { document: serverDocument(draft), created: true, createdRev: draft.createdRev });
}

function save(ctx: RequestContext) {
  const body = ctx.body as SaveDraftRequest;
  const draft = draftOf(ctx);
  const applied = draft.appliedOps.get(body.opId);
  if (applied !== undefined) return json(200, { outcome: "saved", rev: applied, body: draft.body });
  if (body.baseRev !== draft.rev) {
    const recent = draft.versions.filter((v) => v.origin === "conflict" && ctx.now - v.createdAt < HOUR_MS);
    const preserved = recent.length < PRESERVED_PER_HOUR;
    const kept = preserved
      ? addVersion(ctx.state, draft, "conflict", ctx.now, {
          title: body.title ?? draft.title,
          body: docToText(body.contentJson),
          contentJson: body.contentJson,
        })
      : null;
    return json(409, {
      outcome: "conflict",
      server: serverDocument(draft),
      conflictVersionId: kept?.id ?? null,
      preserved,
    });
  }
  checkBodyLimit(draft, body.contentJson);
  const title = body.title ?? draft.title;
  if (jsonEqual(body.contentJson, draft.contentJson) && title === draft.title) {
    draft.appliedOps.set(body.opId, draft.rev);
    return json(200, { outcome: "noop", rev: draft.rev, body: draft.body });
  }
  applyWords(ctx, draft, body.contentJson, title);
  draft.appliedOps.set(body.opId, draft.rev);
  return json(200, { outcome: "saved", rev: draft.rev, body: draft.body });
}

function resolve(ctx: RequestContext) {
  const body = ctx.body as ResolveRequest;
  const draft = draftOf(ctx);
  if (body.choice === "keep_server") {
    return json(200, { document: serverDocument(draft), displacedVersionId: null, appliedRev: draft.rev });
  }
  const applied = draft.appliedOps.get(body.opId);
  if (applied !== undefined) {
    return json(200, { document: serverDocument(draft), displacedVersionId: null, appliedRev: applied });
  }
  checkBodyLimit(draft, body.contentJson);
  const displaced = addVersion(ctx.state, draft, "displaced", ctx.now);
  applyWords(ctx, draft, body.contentJson, body.title ?? draft.title);
  draft.appliedOps.set(body.opId, draft.rev);
  return json(200, { document: serverDocument(draft), displacedVersionId: displaced.id, appliedRev: draft.rev });
}

function archive(ctx: RequestContext) {
  const body = ctx.body as ArchiveRequest;
  const draft = draftOf(ctx);
  draft.archivedAt = body.archived ? (draft.archivedAt ?? ctx.now) : null;
  draft.updatedAt = ctx.now;
  return json(200, { document: serverDocument(draft) });
}

function trash(ctx: RequestContext) {
  const draft = draftOf(ctx);
  if (draft.deletedAt === null) {
    draft.deletedAt = ctx.now;
    draft.updatedAt = ctx.now;
  }
  return json(200, { deleted: true, deletedAt: iso(draft.deletedAt), rev: draft.rev });
}

function restore(ctx: RequestContext) {
  const draft = draftOf(ctx);
  if (draft.projectId !== null) {
    const book = ctx.state.projects.get(draft.projectId);
    if (book !== undefined && book.deletedAt !== null) {
      throw new Refusal(409, "in_trashed_book", "restore its book first", { projectId: book.id });
    }
  }
  if (draft.deletedAt !== null) {
    draft.deletedAt = null;
    draft.updatedAt = ctx.now;
  }
  return json(200, { document: serverDocument(draft) });
}

/// Destroys a draft for good: it leaves every listing but the purged entries, and its client id
/// can never be created again.
export function purgeDraft(ctx: Pick<RequestContext, "state" | "now">, draft: DraftRecord): void {
  ctx.state.drafts.delete(draft.id);
  ctx.state.purged.push({ id: draft.id, ownerId: draft.ownerId, clientId: draft.clientId, purgedAt: ctx.now });
}

function purge(ctx: RequestContext) {
  const text = ctx.query.get("expectedRev") ?? "";
  const expected = Rev.safeParse(/^\d{1,10}$/.test(text) ? Number(text) : Number.NaN);
  if (!expected.success) throw invalid("expectedRev must be a revision", { field: "expectedRev" });
  const draft = draftOf(ctx);
  if (draft.deletedAt === null || draft.rev !== expected.data) {
    throw new Refusal(409, "rev_stale", "the draft changed since it was listed", { rev: draft.rev });
  }
  purgeDraft(ctx, draft);
  return json(200, { purged: true });
}

function move(ctx: RequestContext) {
  const body = ctx.body as MovePieceRequest;
  const draft = draftOf(ctx);
  if (body.projectId === null) {
    draft.projectId = null;
    draft.position = 0;
  } else if (body.projectId !== draft.projectId) {
    const book = projectOf(ctx, body.projectId);
    if (book.deletedAt !== null) throw notFound("book");
    draft.position = piecesOf(ctx.state, book.id).length;
    draft.projectId = book.id;
  }
  draft.updatedAt = ctx.now;
  return json(200, { document: serverDocument(draft) });
}

export const draftRoutes: readonly RouteSpec[] = [
  fromCall(DRAFT_ENDPOINTS.list, list),
  fromCall(DRAFT_ENDPOINTS.create, create),
  fromCall(DRAFT_ENDPOINTS.load, (ctx) => json(200, { document: serverDocument(draftOf(ctx)) })),
  fromCall(DRAFT_ENDPOINTS.save, save),
  fromCall(DRAFT_ENDPOINTS.resolve, resolve),
  fromCall(DRAFT_ENDPOINTS.archive, archive),
  fromCall(DESK_CALLS.deleteDraft, trash),
  fromCall(DESK_CALLS.restoreDraft, restore),
  fromCall(DESK_CALLS.purgeDraft, purge),
  fromCall(DESK_CALLS.movePiece, move),
];
