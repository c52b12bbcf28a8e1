/// Share links of a draft and the readers' notes left on them, with moderation.

import { randomBytes } from "node:crypto";
import {
  type BlockCommentRequest,
  type CreateShareLinkRequest,
  DESK_CALLS,
  type ModerateCommentRequest,
} from "../contract";
import { Refusal, type Reply, json, notFound } from "../reply";
import { type RequestContext, type RouteSpec, fromCall } from "../route";
import { type DraftRecord, type ShareLinkRecord, type VersionRecord, addVersion, bodyHash, nextId } from "../state";
import { shareComment, shareLink } from "../views";
import { draftOf, idParam } from "./common";

const DAY_MS = 86_400_000;

function linkOf(ctx: RequestContext): { draft: DraftRecord; link: ShareLinkRecord } {
  const draft = draftOf(ctx);
  const link = draft.shareLinks.find((l) => l.id === idParam(ctx, "linkId"));
  if (link === undefined) throw notFound("share link");
  return { draft, link };
}

function commentOf(ctx: RequestContext) {
  const { link } = linkOf(ctx);
  const comment = link.comments.find((c) => c.id === idParam(ctx, "commentId"));
  if (comment === undefined) throw notFound("comment");
  return { link, comment };
}

/// A link shows the words as they stand when it is made: the latest version when it holds them,
/// else a new version of them, so later edits stay on the writer's desk.
function versionOfCurrentWords(ctx: RequestContext, draft: DraftRecord): VersionRecord {
  const last = draft.versions[draft.versions.length - 1];
  if (last !== undefined && last.bodyHash === bodyHash(draft.body) && last.title === draft.title) return last;
  return addVersion(ctx.state, draft, "manual", ctx.now, draft, "Shared");
}

function create(ctx: RequestContext): Reply {
  const body = ctx.body as CreateShareLinkRequest;
  const draft = draftOf(ctx);
  if (draft.body.trim() === "") throw new Refusal(422, "empty_draft", "write something before sharing it");
  const pinned = versionOfCurrentWords(ctx, draft);
  const link: ShareLinkRecord = {
    id: nextId(ctx.state, "link"),
    token: randomBytes(16).toString("base64url"),
    createdAt: ctx.now,
    revokedAt: null,
    expiresAt: body.expiresInDays == null ? null : ctx.now + body.expiresInDays * DAY_MS,
    allowComments: body.allowComments ?? true,
    allowKudos: body.allowKudos ?? true,
    viewCount: 0,
    kudosCount: 0,
    versionNumber: pinned.versionNumber,
    comments: [],
  };
  draft.shareLinks.push(link);
  return json(201, { token: link.token, url: `${ctx.origin}/s/${link.token}`, link: shareLink(link, draft) });
}

function list(ctx: RequestContext): Reply {
  const draft = draftOf(ctx);
  const live = draft.shareLinks.filter((l) => l.revokedAt === null);
  const notes = live.reduce((n, l) => n + l.comments.filter((c) => c.removedAt === null).length, 0);
  const summary = `${live.length} live ${live.length === 1 ? "link" : "links"}, ${notes} ${notes === 1 ? "note" : "notes"}`;
  return json(200, { links: draft.shareLinks.map((l) => shareLink(l, draft)), summary });
}

function revoke(ctx: RequestContext): Reply {
  const { link } = linkOf(ctx);
  link.revokedAt ??= ctx.now;
  return json(200, { revoked: true });
}

function moderate(ctx: RequestContext): Reply {
  const { link, comment } = commentOf(ctx);
  comment.hidden = (ctx.body as ModerateCommentRequest).hidden;
  return json(200, { comment: shareComment(comment, link.id) });
}

function report(ctx: RequestContext): Reply {
  const { link, comment } = commentOf(ctx);
  comment.reportedAt ??= ctx.now;
  comment.hidden = true;
  return json(200, { comment: shareComment(comment, link.id) });
}

/// Blocking a reader hides every note of theirs on the link, not just the one blocked from.
function block(ctx: RequestContext): Reply {
  const { link, comment } = commentOf(ctx);
  const blocked = (ctx.body as BlockCommentRequest).blocked;
  for (const c of link.comments) {
    if (c.authorName === comment.authorName) {
      c.blocked = blocked;
      c.hidden = blocked;
    }
  }
  return json(200, { comments: link.comments.map((c) => shareComment(c, link.id)) });
}

export const shareRoutes: readonly RouteSpec[] = [
  fromCall(DESK_CALLS.createShareLink, create),
  fromCall(DESK_CALLS.listShareLinks, list),
  fromCall(DESK_CALLS.revokeShareLink, revoke),
  fromCall(DESK_CALLS.listShareComments, (ctx) => {
    const { link } = linkOf(ctx);
    return json(200, { comments: link.comments.map((c) => shareComment(c, link.id)) });
  }),
  fromCall(DESK_CALLS.moderateComment, moderate),
  fromCall(DESK_CALLS.reportShareComment, report),
  fromCall(DESK_CALLS.blockShareComment, block),
];
