/// Writing a controller's commits into the engine's `edit` operation.

import type { DocJson, Rev } from "../contract";
import type { EditorCommit } from "./editorCommit";

export type EditChange = { title?: string; contentJson?: DocJson };
export type EditOptions = { typedOnRev: Rev | null };

/// The engine operation the editor writes through, as the engine provider offers it.
export interface EditTarget {
  edit(localId: string, change: EditChange, options?: EditOptions): Promise<unknown>;
}

export type EngineCommitOptions = {
  target: EditTarget;
  /// The stored revision the words were typed on.
  typedOnRev: () => Rev | null;
  /// Whether words over the body limit may be written now: only into a draft in conflict.
  overLimitWritable: () => boolean;
  onWritten: () => void;
  onFailed: (error: unknown) => void;
};

/// A controller `commit` that writes into `target`. It answers false, so the controller tries
/// again, when the words were not written: a failed edit, or words over the limit that may not
/// be written yet.
export function commitThroughEdit(options: EngineCommitOptions): (commit: EditorCommit) => Promise<boolean> {
  return async (commit) => {
    if (commit.overLimitOwed === true && !options.overLimitWritable()) return false;
    try {
      await options.target.edit(
        commit.localId,
        { title: commit.title, contentJson: commit.contentJson },
        { typedOnRev: options.typedOnRev() },
      );
    } catch (error) {
      options.onFailed(error);
      return false;
    }
    options.onWritten();
    return true;
  };
}
