/// The records kept in the library file. Reading validates every one of them; unknown keys are
/// dropped (the document tree alone keeps what it does not know).

import { z } from "zod";
import { ClientRequestId, DocJson, DocumentKind, ErrorCode, Rev, ServerDocument, ServerId, Timestamp } from "../contract";

const storedTitle = () => z.string().max(200);
const localIdField = () => z.string().min(1).max(64);

export const TransportErrorKind = z.enum(["network", "timeout", "unauthorized", "http_4xx", "http_5xx", "unknown"]);
export type TransportErrorKind = z.infer<typeof TransportErrorKind>;

export const SyncState = z.enum(["synced", "pending", "syncing", "conflict", "error"]);
export type SyncState = z.infer<typeof SyncState>;

export type DisplaySyncState = SyncState | "gone_on_server";

export const LibraryOwner = z.object({ origin: z.string(), userId: z.string() });
export type LibraryOwner = z.infer<typeof LibraryOwner>;

export const LastSyncError = z.object({
  kind: TransportErrorKind,
  status: z.int().min(0).max(599).nullable().optional(),
  code: ErrorCode.nullable().optional(),
  at: Timestamp,
});
export type LastSyncError = z.infer<typeof LastSyncError>;

export const ConflictRecord = z.object({
  server: ServerDocument,
  mine: z.object({ contentJson: DocJson, title: storedTitle(), editedAt: Timestamp }),
  preserved: z.boolean(),
  conflictVersionId: ServerId.nullable(),
  blocked: z.literal("unpreserved_local").nullable().optional(),
  detectedAt: Timestamp,
});
export type ConflictRecord = z.infer<typeof ConflictRecord>;

export const LocalDocument = z.object({
  id: ServerId.nullable(),
  localId: localIdField(),
  kind: DocumentKind,
  title: storedTitle(),
  contentJson: DocJson,
  body: z.string(),
  serverRev: Rev.nullable(),
  dirty: z.boolean(),
  syncState: SyncState,
  conflict: ConflictRecord.nullable(),
  projectId: ServerId.nullable(),
  formSlug: z.string().max(64).nullable(),
  archivedAt: Timestamp.nullable(),
  deletedAt: Timestamp.nullable().optional(),
  filingUpdatedAt: Timestamp.nullable().optional(),
  serverGoneAt: Timestamp.nullable().optional(),
  keptAs: localIdField().nullable().optional(),
  adoptedRev: Rev.nullable().optional(),
  /// When the service made the draft this record is tied to, and the client id this library
  /// created it under (absent for drafts made elsewhere): fields a draft never changes, checked
  /// before the record is tied to a service id again.
  serverCreatedAt: Timestamp.optional(),
  clientId: localIdField().optional(),
  pendingBaseRev: Rev.nullable().optional(),
  editedAt: Timestamp,
  updatedAt: Timestamp,
  lastError: LastSyncError.nullable(),
});
export type LocalDocument = z.infer<typeof LocalDocument>;

export const CreatePayload = z.object({
  type: z.literal("create"),
  kind: DocumentKind,
  title: storedTitle(),
  contentJson: DocJson,
});
export const SavePayload = z.object({ type: z.literal("save"), contentJson: DocJson, title: storedTitle() });
export const ResolvePayload = z.object({
  type: z.literal("resolve"),
  choice: z.enum(["keep_mine", "keep_server"]),
  contentJson: DocJson,
  title: storedTitle(),
});
export const ArchivePayload = z.object({ type: z.literal("archive"), archived: z.boolean() });

export const OpPayload = z.discriminatedUnion("type", [CreatePayload, SavePayload, ResolvePayload, ArchivePayload]);
export type OpPayload = z.infer<typeof OpPayload>;
export type OpType = OpPayload["type"];

export const PendingOp = z
  .object({
    opId: ClientRequestId,
    localId: localIdField(),
    type: z.enum(["create", "save", "resolve", "archive"]),
    baseRev: Rev.nullable(),
    payload: OpPayload,
    createdAt: Timestamp,
    attempts: z.int().min(0),
    seq: z.int().min(0),
    /// The service refused this payload for good on its last send (a later send clears it).
    refused: z.boolean().optional(),
    /// Some send of this payload ended without a definite answer, so the service may hold it.
    mayHaveLanded: z.boolean().optional(),
  })
  .refine((op) => op.payload.type === op.type, { message: "payload type differs from operation type" });
export type PendingOp = z.infer<typeof PendingOp>;
