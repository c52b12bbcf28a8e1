/// Small share links and readers' notes for the share tests.

import type { ShareComment, ShareLink } from "../../../contract";

export const AT = "2026-03-04T12:00:00Z";

export const shareLink = (over: Partial<ShareLink> = {}): ShareLink => ({
  id: 40,
  createdAt: AT,
  revokedAt: null,
  expiresAt: null,
  allowComments: true,
  allowKudos: true,
  viewCount: 0,
  commentCount: 0,
  kudosCount: 0,
  pinnedVersionMissing: false,
  versionNumber: 3,
  ...over,
});

export const shareNote = (over: Partial<ShareComment> = {}): ShareComment => ({
  id: 1,
  shareLinkId: 40,
  anchorIndex: 0,
  anchorText: "",
  authorName: "Ada",
  bodyText: "Lovely.",
  hidden: false,
  createdAt: AT,
  ...over,
});
