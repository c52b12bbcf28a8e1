/// The document tree as it is stored, sent and edited.

import { z } from "zod";

/// Root entries beyond this would make a document too large to edit or sync comfortably.
export const DOC_ROOT_MAX_ENTRIES = 8_000;

/// The document root. Only the root is checked here, and its unknown keys are kept so that
/// attributes written by a newer editor survive a round trip; the per-kind editor schema is the
/// deeper check.
export const DocJson = z.looseObject({
  type: z.literal("doc"),
  content: z.array(z.unknown()).max(DOC_ROOT_MAX_ENTRIES),
});
export type DocJson = z.infer<typeof DocJson>;

export type DocMark = { type: string; [key: string]: unknown };

/// A node as the application writes and reads it; any node may carry further keys.
export type DocNode = {
  type: string;
  text?: string;
  marks?: DocMark[];
  content?: DocNode[];
  attrs?: Record<string, unknown>;
  [key: string]: unknown;
};
