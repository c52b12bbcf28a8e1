/// What the editor hands to the engine, and why a change may be refused.

import { z } from "zod";

import { DocJson } from "../contract";

/// One commit of an open draft's words. `overLimitOwed` is present, and true, only when the
/// commit was let past the body limit (a hand-over or trimming) and the body is in fact over it.
export const EditorCommit = z.object({
  localId: z.string(),
  title: z.string(),
  contentJson: DocJson,
  overLimitOwed: z.literal(true).optional(),
});
export type EditorCommit = z.infer<typeof EditorCommit>;

/// Why the controller refused typing or a commit.
export const EditorRefusal = z.enum(["read_only", "too_long", "disposed"]);
export type EditorRefusal = z.infer<typeof EditorRefusal>;
