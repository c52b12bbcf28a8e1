/// Stored versions of a draft.

import { z } from "zod";
import { DocJson } from "./docJson";
import { ServerDocument } from "./drafts";
import { title } from "./fields";
import { Rev, ServerId, Timestamp, VersionOrigin } from "./scalars";

export const Version = z.object({
  id: ServerId,
  versionNumber: z.int().min(1),
  origin: VersionOrigin,
  label: z.string().nullable(),
  title: title().nullable().optional(),
  bodyHash: z.string(),
  createdAt: Timestamp,
});
export type Version = z.infer<typeof Version>;

export const VersionList = z.object({
  versions: z.array(Version),
});
export type VersionList = z.infer<typeof VersionList>;

export const VersionDetail = z.object({
  version: Version.extend({
    body: z.string(),
    contentJson: DocJson.nullable(),
  }),
});
export type VersionDetail = z.infer<typeof VersionDetail>;

export const PinVersionRequest = z.strictObject({
  label: z.string().max(80).optional(),
});
export type PinVersionRequest = z.infer<typeof PinVersionRequest>;

export const PinVersionReply = z.object({
  version: Version,
  created: z.boolean(),
});
export type PinVersionReply = z.infer<typeof PinVersionReply>;

export const RestoreVersionRequest = z.strictObject({});
export type RestoreVersionRequest = z.infer<typeof RestoreVersionRequest>;

export const RestoreVersionReply = z.object({
  document: ServerDocument,
  restoredRev: Rev,
  restoreVersionId: ServerId,
  displacedVersionId: ServerId.nullable(),
});
export type RestoreVersionReply = z.infer<typeof RestoreVersionReply>;
