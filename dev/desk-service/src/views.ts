/// Wire forms of the stored records. Nullable fields are always written, null or not, because
/// the contract requires them present.

import {
  type DeskState,
  type DraftRecord,
  type ProjectRecord,
  type ShareCommentRecord,
  type ShareLinkRecord,
  type VersionRecord,
  iso,
  piecesOf,
} from "./state";

const isoOrNull = (ms: number | null): string | null => (ms === null ? null : iso(ms));

export function serverDocument(d: DraftRecord) {
  return {
    id: d.id,
    ownerId: d.ownerId,
    kind: d.kind,
    title: d.title,
    rev: d.rev,
    contentJson: d.contentJson,
    body: d.body,
    projectId: d.projectId,
    formSlug: d.formSlug,
    archivedAt: isoOrNull(d.archivedAt),
    deletedAt: isoOrNull(d.deletedAt),
    createdAt: iso(d.createdAt),
    updatedAt: iso(d.updatedAt),
  };
}

export function documentSummary(d: DraftRecord) {
  return {
    id: d.id,
    kind: d.kind,
    title: d.title,
    rev: d.rev,
    projectId: d.projectId,
    archivedAt: isoOrNull(d.archivedAt),
    deletedAt: isoOrNull(d.deletedAt),
    createdAt: iso(d.createdAt),
    updatedAt: iso(d.updatedAt),
  };
}

export function piece(d: DraftRecord) {
  return { ...documentSummary(d), position: d.position, versionCount: d.versions.length };
}

export function project(state: DeskState, p: ProjectRecord) {
  return {
    id: p.id,
    kind: p.kind,
    title: p.title,
    description: p.description,
    archivedAt: isoOrNull(p.archivedAt),
    deletedAt: isoOrNull(p.deletedAt),
    createdAt: iso(p.createdAt),
    updatedAt: iso(p.updatedAt),
    pieceCount: piecesOf(state, p.id).length,
  };
}

export function version(v: VersionRecord) {
  return {
    id: v.id,
    versionNumber: v.versionNumber,
    origin: v.origin,
    label: v.label,
    title: v.title,
    bodyHash: v.bodyHash,
    createdAt: iso(v.createdAt),
  };
}

export function versionDetail(v: VersionRecord) {
  return { ...version(v), body: v.body, contentJson: v.contentJson };
}

export function shareLink(link: ShareLinkRecord, draft: DraftRecord) {
  const visible = link.comments.filter((c) => c.removedAt === null);
  return {
    id: link.id,
    createdAt: iso(link.createdAt),
    revokedAt: isoOrNull(link.revokedAt),
    expiresAt: isoOrNull(link.expiresAt),
    allowComments: link.allowComments,
    allowKudos: link.allowKudos,
    viewCount: link.viewCount,
    commentCount: visible.filter((c) => !c.hidden).length,
    kudosCount: link.kudosCount,
    totalCommentCount: visible.length,
    pinnedVersionMissing:
      link.versionNumber !== null && !draft.versions.some((v) => v.versionNumber === link.versionNumber),
    versionNumber: link.versionNumber,
  };
}

export function shareComment(c: ShareCommentRecord, linkId: number) {
  return {
    id: c.id,
    shareLinkId: linkId,
    anchorIndex: c.anchorIndex,
    anchorText: c.anchorText,
    authorName: c.authorName,
    bodyText: c.bodyText,
    hidden: c.hidden,
    createdAt: iso(c.createdAt),
    reportedAt: isoOrNull(c.reportedAt),
    removedAt: isoOrNull(c.removedAt),
    keptAt: isoOrNull(c.keptAt),
    blocked: c.blocked,
  };
}
