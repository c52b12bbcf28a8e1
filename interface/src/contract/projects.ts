/// Books (projects) and their pieces.

import { z } from "zod";
import { DocumentSummary, ServerDocument } from "./drafts";
import { count, title } from "./fields";
import { ProjectKind, ServerId, Timestamp } from "./scalars";

export const Project = z.object({
  id: ServerId,
  kind: ProjectKind,
  title: title(),
  description: z.string().max(2_000),
  archivedAt: Timestamp.nullable(),
  deletedAt: Timestamp.nullable().optional(),
  createdAt: Timestamp,
  updatedAt: Timestamp,
  pieceCount: count(),
});
export type Project = z.infer<typeof Project>;

/// A draft's place in a book.
export const Piece = DocumentSummary.extend({
  position: count(),
  versionCount: count(),
});
export type Piece = z.infer<typeof Piece>;

export const ProjectLists = z.object({
  active: z.array(Project),
  archived: z.array(Project),
});
export type ProjectLists = z.infer<typeof ProjectLists>;

export const ProjectDetail = z.object({
  project: Project,
  pieces: z.array(Piece),
});
export type ProjectDetail = z.infer<typeof ProjectDetail>;

export const ProjectReply = z.object({
  project: Project,
});
export type ProjectReply = z.infer<typeof ProjectReply>;

export const CreateProjectRequest = z.strictObject({
  kind: ProjectKind,
  title: title().optional(),
  withFirstChapter: z.boolean().optional(),
});
export type CreateProjectRequest = z.infer<typeof CreateProjectRequest>;

export const CreateProjectReply = z.object({
  project: Project,
  firstPiece: z
    .object({
      piece: Piece,
      document: ServerDocument,
    })
    .optional(),
});
export type CreateProjectReply = z.infer<typeof CreateProjectReply>;

export const NOTHING_TO_UPDATE = "Nothing to update.";

export const UpdateProjectRequest = z
  .strictObject({
    title: title().optional(),
    description: z.string().max(2_000).optional(),
  })
  .refine((body) => body.title !== undefined || body.description !== undefined, { message: NOTHING_TO_UPDATE });
export type UpdateProjectRequest = z.infer<typeof UpdateProjectRequest>;

export const DeleteProjectReply = z.object({
  deleted: z.literal(true),
  detachedPieces: count(),
  deletedAt: Timestamp.optional(),
  trashedDraftIds: z.array(ServerId).optional(),
});
export type DeleteProjectReply = z.infer<typeof DeleteProjectReply>;

export const RestoreProjectReply = z.object({
  project: Project,
  restoredDraftIds: z.array(ServerId),
});
export type RestoreProjectReply = z.infer<typeof RestoreProjectReply>;

export const PurgeProjectReply = z.object({
  purged: z.literal(true),
  purgedPieces: count(),
  purgedDraftIds: z.array(ServerId),
});
export type PurgeProjectReply = z.infer<typeof PurgeProjectReply>;

export const CreatePieceRequest = z.strictObject({
  title: title().optional(),
});
export type CreatePieceRequest = z.infer<typeof CreatePieceRequest>;

export const ReorderPiecesRequest = z.strictObject({
  orderedDraftIds: z.array(ServerId).min(1).max(500),
});
export type ReorderPiecesRequest = z.infer<typeof ReorderPiecesRequest>;

export const ReorderPiecesReply = z.object({
  pieces: z.array(Piece),
});
export type ReorderPiecesReply = z.infer<typeof ReorderPiecesReply>;

/// Moves a draft into a book, or out of its book with null.
export const MovePieceRequest = z.strictObject({
  projectId: ServerId.nullable(),
});
export type MovePieceRequest = z.infer<typeof MovePieceRequest>;

/// "Prose book" for stories, "Poetry collection" for anything else.
export function bookKindLabel(kind: string): string {
  return kind === "story" ? "Prose book" : "Poetry collection";
}

/// What one piece of a book of this kind is called.
export function pieceNoun(kind: string): string {
  return kind === "story" ? "chapter" : "poem";
}
