/// Books and their pieces, and the trash listing that holds drafts and books alike.

import {
  type ArchiveRequest,
  type CreatePieceRequest,
  type CreateProjectRequest,
  DESK_CALLS,
  type ReorderPiecesRequest,
  type UpdateProjectRequest,
} from "../contract";
import { Refusal, json } from "../reply";
import { type RequestContext, type RouteSpec, fromCall } from "../route";
import { type ProjectRecord, createDraft, iso, nextId, piecesOf } from "../state";
import { documentSummary, piece, project, serverDocument } from "../views";
import { projectOf } from "./common";
import { purgeDraft } from "./drafts";

function mine(ctx: RequestContext): ProjectRecord[] {
  return [...ctx.state.projects.values()].filter((p) => p.ownerId === ctx.userId).sort((a, b) => a.id - b.id);
}

function reply(ctx: RequestContext, p: ProjectRecord) {
  return json(200, { project: project(ctx.state, p) });
}

function liveProjectOf(ctx: RequestContext): ProjectRecord {
  const p = projectOf(ctx);
  if (p.deletedAt !== null) throw new Refusal(404, "not_found", "book is in the trash");
  return p;
}

function create(ctx: RequestContext) {
  const body = ctx.body as CreateProjectRequest;
  const p: ProjectRecord = {
    id: nextId(ctx.state, "project"),
    ownerId: ctx.userId,
    kind: body.kind,
    title: body.title ?? "",
    description: "",
    archivedAt: null,
    deletedAt: null,
    createdAt: ctx.now,
    updatedAt: ctx.now,
  };
  ctx.state.projects.set(p.id, p);
  // Only a prose book starts with a chapter; a poetry collection fills with existing poems.
  if (body.withFirstChapter === true && body.kind === "story") {
    const first = createDraft(ctx.state, {
      ownerId: ctx.userId,
      kind: "story",
      title: "Chapter 1",
      contentJson: { type: "doc", content: [{ type: "paragraph" }] },
      projectId: p.id,
      clientId: null,
      at: ctx.now,
    });
    return json(201, {
      project: project(ctx.state, p),
      firstPiece: { piece: piece(first), document: serverDocument(first) },
    });
  }
  return json(201, { project: project(ctx.state, p) });
}

function update(ctx: RequestContext) {
  const body = ctx.body as UpdateProjectRequest;
  const p = liveProjectOf(ctx);
  if (body.title !== undefined) p.title = body.title;
  if (body.description !== undefined) p.description = body.description;
  p.updatedAt = ctx.now;
  return reply(ctx, p);
}

function archive(ctx: RequestContext) {
  const body = ctx.body as ArchiveRequest;
  const p = liveProjectOf(ctx);
  p.archivedAt = body.archived ? (p.archivedAt ?? ctx.now) : null;
  p.updatedAt = ctx.now;
  return reply(ctx, p);
}

/// A book goes to the trash with its pieces; restoring it brings back the pieces that went
/// with it (those trashed at the same moment), not ones the writer had trashed before.
function trash(ctx: RequestContext) {
  const p = projectOf(ctx);
  const trashedDraftIds: number[] = [];
  if (p.deletedAt === null) {
    p.deletedAt = ctx.now;
    p.updatedAt = ctx.now;
    for (const d of piecesOf(ctx.state, p.id)) {
      d.deletedAt = ctx.now;
      d.updatedAt = ctx.now;
      trashedDraftIds.push(d.id);
    }
  }
  return json(200, { deleted: true, detachedPieces: 0, deletedAt: iso(p.deletedAt), trashedDraftIds });
}

function restore(ctx: RequestContext) {
  const p = projectOf(ctx);
  const restoredDraftIds: number[] = [];
  if (p.deletedAt !== null) {
    for (const d of ctx.state.drafts.values()) {
      if (d.projectId === p.id && d.deletedAt === p.deletedAt) {
        d.deletedAt = null;
        d.updatedAt = ctx.now;
        restoredDraftIds.push(d.id);
      }
    }
    p.deletedAt = null;
    p.updatedAt = ctx.now;
  }
  return json(200, { project: project(ctx.state, p), restoredDraftIds });
}

function purge(ctx: RequestContext) {
  const p = projectOf(ctx);
  if (p.deletedAt === null) throw new Refusal(409, "rev_stale", "the book is no longer in the trash");
  const purgedDraftIds: number[] = [];
  for (const d of [...ctx.state.drafts.values()]) {
    if (d.projectId === p.id) {
      purgeDraft(ctx, d);
      purgedDraftIds.push(d.id);
    }
  }
  ctx.state.projects.delete(p.id);
  return json(200, { purged: true, purgedPieces: purgedDraftIds.length, purgedDraftIds });
}

function createPiece(ctx: RequestContext) {
  const body = ctx.body as CreatePieceRequest;
  const p = liveProjectOf(ctx);
  const draft = createDraft(ctx.state, {
    ownerId: ctx.userId,
    kind: p.kind === "story" ? "story" : "poem",
    title: body.title ?? "",
    contentJson: { type: "doc", content: [{ type: "paragraph" }] },
    projectId: p.id,
    clientId: null,
    at: ctx.now,
  });
  return json(201, { document: serverDocument(draft) });
}

function reorder(ctx: RequestContext) {
  const body = ctx.body as ReorderPiecesRequest;
  const p = liveProjectOf(ctx);
  const pieces = piecesOf(ctx.state, p.id);
  const wanted = new Set(body.orderedDraftIds);
  const matches =
    wanted.size === body.orderedDraftIds.length &&
    pieces.length === wanted.size &&
    pieces.every((d) => wanted.has(d.id));
  if (!matches) throw new Refusal(409, "order_stale", "the book's pieces changed");
  body.orderedDraftIds.forEach((id, position) => {
    const d = ctx.state.drafts.get(id);
    if (d !== undefined) d.position = position;
  });
  p.updatedAt = ctx.now;
  return json(200, { pieces: piecesOf(ctx.state, p.id).map(piece) });
}

function listTrash(ctx: RequestContext) {
  const drafts = [...ctx.state.drafts.values()]
    .filter((d) => d.ownerId === ctx.userId && d.deletedAt !== null)
    .map(documentSummary);
  const projects = mine(ctx)
    .filter((p) => p.deletedAt !== null)
    .map((p) => project(ctx.state, p));
  return json(200, { drafts, projects });
}

export const projectRoutes: readonly RouteSpec[] = [
  fromCall(DESK_CALLS.listProjects, (ctx) => {
    const live = mine(ctx).filter((p) => p.deletedAt === null);
    return json(200, {
      active: live.filter((p) => p.archivedAt === null).map((p) => project(ctx.state, p)),
      archived: live.filter((p) => p.archivedAt !== null).map((p) => project(ctx.state, p)),
    });
  }),
  fromCall(DESK_CALLS.createProject, create),
  fromCall(DESK_CALLS.getProject, (ctx) => {
    const p = projectOf(ctx);
    return json(200, { project: project(ctx.state, p), pieces: piecesOf(ctx.state, p.id).map(piece) });
  }),
  fromCall(DESK_CALLS.updateProject, update),
  fromCall(DESK_CALLS.archiveProject, archive),
  fromCall(DESK_CALLS.deleteProject, trash),
  fromCall(DESK_CALLS.restoreProject, restore),
  fromCall(DESK_CALLS.purgeProject, purge),
  fromCall(DESK_CALLS.createPiece, createPiece),
  fromCall(DESK_CALLS.reorderPieces, reorder),
  fromCall(DESK_CALLS.listTrash, listTrash),
];
