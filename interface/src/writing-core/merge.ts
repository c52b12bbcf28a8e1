/// How a service copy of a draft becomes the local record. Pure.

import { jsonEqual, type ServerDocument } from "../contract";
import type { LocalDocument } from "./records";
import { isNewer } from "./times";
import { clampTitle, copyContent } from "./words";

export interface MergeOptions {
  /// Take the copy's time as the last edit (the writer chose the service's words).
  adoptEditedAt?: boolean;
}

/// The local record that adopts `copy`. With `keepLocal` the local words are kept and stay
/// unsent; an older copy than the one already known is never adopted over local words.
export function mergeServerDocument(
  local: LocalDocument | null,
  copy: ServerDocument,
  localId: string,
  keepLocal: boolean,
  options: MergeOptions = {},
): LocalDocument {
  if (!keepLocal && local && local.serverRev !== null && copy.rev < local.serverRev) return local;
  const serverRev = Math.max(copy.rev, local?.serverRev ?? copy.rev);
  const localFilingWins = local !== null && isNewer(local.filingUpdatedAt, copy.updatedAt);

  const takeLocalWords = keepLocal && local !== null;
  const contentJson = takeLocalWords ? local.contentJson : copyContent(copy);
  const title = takeLocalWords ? local.title : clampTitle(copy.title);

  const wordsChanged =
    !takeLocalWords &&
    (local === null ||
      clampTitle(local.title) !== clampTitle(copy.title) ||
      !jsonEqual(local.contentJson, contentJson));
  const adoptedRev = wordsChanged ? copy.rev : local?.adoptedRev;

  const merged: LocalDocument = {
    id: copy.id,
    localId: local?.localId ?? localId,
    kind: copy.kind,
    title,
    contentJson,
    body: copy.body,
    serverRev,
    dirty: keepLocal,
    syncState: keepLocal ? "pending" : "synced",
    conflict: null,
    projectId: localFilingWins ? local.projectId : copy.projectId,
    archivedAt: localFilingWins ? local.archivedAt : copy.archivedAt,
    deletedAt: localFilingWins ? (local.deletedAt ?? null) : (copy.deletedAt ?? null),
    filingUpdatedAt: localFilingWins ? (local.filingUpdatedAt ?? null) : copy.updatedAt,
    formSlug: copy.formSlug,
    editedAt: options.adoptEditedAt ? copy.updatedAt : (local?.editedAt ?? copy.updatedAt),
    updatedAt: copy.updatedAt,
    lastError: null,
    serverCreatedAt: copy.createdAt,
  };
  if (local?.clientId) merged.clientId = local.clientId;
  if (local?.keptAs) merged.keptAs = local.keptAs;
  if (adoptedRev !== undefined) merged.adoptedRev = adoptedRev;
  if (keepLocal && local && local.pendingBaseRev !== undefined) merged.pendingBaseRev = local.pendingBaseRev;
  return merged;
}
