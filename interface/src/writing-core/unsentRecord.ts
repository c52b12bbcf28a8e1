/// The record of a draft the service has never seen: a new draft, one rebuilt from its queued
/// create, or the copy a gone draft is kept as. Pure.

import { docToText, type DocJson, type DocumentKind } from "../contract";
import type { LocalDocument } from "./records";

export interface UnsentRecordFields {
  localId: string;
  kind: DocumentKind;
  title: string;
  contentJson: DocJson;
  editedAt: string;
  updatedAt: string;
  archivedAt?: string | null;
}

/// Dirty and pending, unfiled, with no server id; its plain text derived from its words.
export function unsentRecord(fields: UnsentRecordFields): LocalDocument {
  return {
    id: null,
    localId: fields.localId,
    kind: fields.kind,
    title: fields.title,
    contentJson: fields.contentJson,
    body: docToText(fields.contentJson),
    serverRev: null,
    dirty: true,
    syncState: "pending",
    conflict: null,
    projectId: null,
    formSlug: null,
    archivedAt: fields.archivedAt ?? null,
    deletedAt: null,
    editedAt: fields.editedAt,
    updatedAt: fields.updatedAt,
    lastError: null,
    clientId: fields.localId,
  };
}
