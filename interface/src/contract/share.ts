/// Share links and readers' comments.

import { z } from "zod";
import { count } from "./fields";
import { ServerId, Timestamp } from "./scalars";

export const ShareLink = z.object({
  id: ServerId,
  createdAt: Timestamp,
  revokedAt: Timestamp.nullable(),
  expiresAt: Timestamp.nullable(),
  allowComments: z.boolean(),
  allowKudos: z.boolean(),
  viewCount: count(),
  commentCount: count(),
  kudosCount: count(),
  totalCommentCount: count().optional(),
  pinnedVersionMissing: z.boolean(),
  versionNumber: z.int().min(1).nullable(),
});
export type ShareLink = z.infer<typeof ShareLink>;

export const CreateShareLinkRequest = z.strictObject({
  allowComments: z.boolean().optional(),
  allowKudos: z.boolean().optional(),
  expiresInDays: z.int().min(1).max(365).nullable().optional(),
});
export type CreateShareLinkRequest = z.infer<typeof CreateShareLinkRequest>;

export const ShareLinkCreated = z.object({
  token: z.string().min(1),
  url: z.url(),
  link: ShareLink,
});
export type ShareLinkCreated = z.infer<typeof ShareLinkCreated>;

export const ShareLinkList = z.object({
  links: z.array(ShareLink),
  summary: z.string(),
});
export type ShareLinkList = z.infer<typeof ShareLinkList>;

export const RevokeShareLinkReply = z.object({
  revoked: z.literal(true),
});
export type RevokeShareLinkReply = z.infer<typeof RevokeShareLinkReply>;

export const ShareComment = z.object({
  id: ServerId,
  shareLinkId: ServerId,
  anchorIndex: z.int().min(-1),
  anchorText: z.string(),
  authorName: z.string(),
  bodyText: z.string(),
  hidden: z.boolean(),
  createdAt: Timestamp,
  reportedAt: Timestamp.nullable().optional(),
  removedAt: Timestamp.nullable().optional(),
  keptAt: Timestamp.nullable().optional(),
  blocked: z.boolean().optional(),
});
export type ShareComment = z.infer<typeof ShareComment>;

export const CommentList = z.object({
  comments: z.array(ShareComment),
});
export type CommentList = z.infer<typeof CommentList>;

export const CommentReply = z.object({
  comment: ShareComment,
});
export type CommentReply = z.infer<typeof CommentReply>;

export const ModerateCommentRequest = z.strictObject({
  hidden: z.boolean(),
});
export type ModerateCommentRequest = z.infer<typeof ModerateCommentRequest>;

export const ReportCommentRequest = z.strictObject({
  reason: z.enum(["abuse", "spam", "other"]).optional(),
});
export type ReportCommentRequest = z.infer<typeof ReportCommentRequest>;

export const BlockCommentRequest = z.strictObject({
  blocked: z.boolean(),
});
export type BlockCommentRequest = z.infer<typeof BlockCommentRequest>;
