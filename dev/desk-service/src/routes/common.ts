/// Lookups every route shares: the writer's draft or book named in the path, or a refusal.

import { notFound } from "../reply";
import type { RequestContext } from "../route";
import { type DraftRecord, type ProjectRecord, ownedDraft, ownedProject } from "../state";

export function idParam(ctx: RequestContext, name = "id"): number {
  return Number(ctx.params[name]);
}

export function draftOf(ctx: RequestContext): DraftRecord {
  const draft = ownedDraft(ctx.state, ctx.userId, idParam(ctx));
  if (draft === undefined) throw notFound("draft");
  return draft;
}

export function projectOf(ctx: RequestContext, id = idParam(ctx)): ProjectRecord {
  const project = ownedProject(ctx.state, ctx.userId, id);
  if (project === undefined) throw notFound("book");
  return project;
}
