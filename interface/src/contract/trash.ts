/// Drafts and books in the trash.

import { z } from "zod";
import { DocumentSummary } from "./drafts";
import { Project } from "./projects";
import { Rev, Timestamp } from "./scalars";

export const DeleteDraftReply = z.object({
  deleted: z.literal(true),
  deletedAt: Timestamp.optional(),
  rev: Rev.optional(),
});
export type DeleteDraftReply = z.infer<typeof DeleteDraftReply>;

/// Everything in the trash carries the moment it went there.
export const TrashListing = z.object({
  drafts: z.array(DocumentSummary.extend({ deletedAt: Timestamp })),
  projects: z.array(Project.extend({ deletedAt: Timestamp })),
});
export type TrashListing = z.infer<typeof TrashListing>;

export const PurgeDraftReply = z.object({
  purged: z.literal(true),
});
export type PurgeDraftReply = z.infer<typeof PurgeDraftReply>;
