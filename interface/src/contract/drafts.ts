/// Records of drafts and of the draft calls the sync transport sends.

import { z } from "zod";
import { DocJson } from "./docJson";
import { title } from "./fields";
import { ClientRequestId, DocumentKind, Rev, ServerId, Timestamp } from "./scalars";

/// The service's record of a draft.
export const ServerDocument = z.object({
  id: ServerId,
  ownerId: z.string().min(1),
  kind: DocumentKind,
  title: title(),
  rev: Rev,
  contentJson: DocJson.nullable(),
  body: z.string(),
  projectId: ServerId.nullable(),
  formSlug: z.string().max(64).nullable(),
  archivedAt: Timestamp.nullable(),
  deletedAt: Timestamp.nullable().optional(),
  createdAt: Timestamp,
  updatedAt: Timestamp,
});
export type ServerDocument = z.infer<typeof ServerDocument>;

/// A draft as listings carry it: the service's record without its words, owner or form.
export const DocumentSummary = ServerDocument.pick({
  id: true,
  kind: true,
  title: true,
  rev: true,
  projectId: true,
  archivedAt: true,
  deletedAt: true,
  createdAt: true,
  updatedAt: true,
});
export type DocumentSummary = z.infer<typeof DocumentSummary>;

/// A draft the service has destroyed for good.
export const PurgedEntry = z.object({
  id: ServerId,
  purgedAt: Timestamp,
});
export type PurgedEntry = z.infer<typeof PurgedEntry>;

/// Entries the listing reports as destroyed. A bad entry is dropped on its own and a value that
/// is not a list counts as absent, because losing one purge notice must never cost the writer
/// the whole listing.
const ForgivingPurged = z.unknown().transform((value): PurgedEntry[] | undefined => {
  if (!Array.isArray(value)) return undefined;
  const kept: PurgedEntry[] = [];
  for (const entry of value) {
    const parsed = PurgedEntry.safeParse(entry);
    if (parsed.success) kept.push(parsed.data);
  }
  return kept;
});

export const DraftList = z.object({
  documents: z.array(DocumentSummary),
  serverTime: Timestamp,
  purged: ForgivingPurged.optional(),
});
export type DraftList = z.infer<typeof DraftList>;

export const CreateDraftRequest = z.strictObject({
  clientId: ClientRequestId,
  kind: DocumentKind,
  title: title().optional(),
  contentJson: DocJson.optional(),
});
export type CreateDraftRequest = z.infer<typeof CreateDraftRequest>;

export const CreateDraftReply = z.object({
  document: ServerDocument,
  created: z.boolean(),
  createdRev: Rev,
});
export type CreateDraftReply = z.infer<typeof CreateDraftReply>;

export const DocumentReply = z.object({
  document: ServerDocument,
});
export type DocumentReply = z.infer<typeof DocumentReply>;

export const SaveDraftRequest = z.strictObject({
  opId: ClientRequestId,
  baseRev: Rev,
  contentJson: DocJson,
  title: title().optional(),
});
export type SaveDraftRequest = z.infer<typeof SaveDraftRequest>;

export const SaveReply = z.discriminatedUnion("outcome", [
  z.object({
    outcome: z.enum(["saved", "noop"]),
    rev: Rev,
    body: z.string().optional(),
  }),
  z.object({
    outcome: z.literal("conflict"),
    server: ServerDocument,
    conflictVersionId: ServerId.nullable(),
    preserved: z.boolean(),
  }),
]);
export type SaveReply = z.infer<typeof SaveReply>;

export const ResolveRequest = z.discriminatedUnion("choice", [
  z.strictObject({
    choice: z.literal("keep_mine"),
    opId: ClientRequestId,
    contentJson: DocJson,
    title: title().optional(),
  }),
  z.strictObject({
    choice: z.literal("keep_server"),
  }),
]);
export type ResolveRequest = z.infer<typeof ResolveRequest>;

export const ResolveReply = z.object({
  document: ServerDocument,
  displacedVersionId: ServerId.nullable().optional(),
  appliedRev: Rev,
});
export type ResolveReply = z.infer<typeof ResolveReply>;

/// Sets a draft or a book aside, or brings it back.
export const ArchiveRequest = z.strictObject({
  archived: z.boolean(),
});
export type ArchiveRequest = z.infer<typeof ArchiveRequest>;
