/// The edit the provider offers: it refuses to write new words over a stored document this
/// editor cannot represent, and follows a draft to its kept copy.

import type { DocJson, DocumentKind } from "../../contract";
import { UnsupportedDocumentError } from "../errors";
import type { LocalDocument } from "../records";
import { editFollowingKeeps } from "./editFollowingKeeps";
import type { KeepRegistry } from "./keepRegistry";

export interface DraftChange {
  contentJson?: DocJson;
  title?: string;
}

export interface EditOptions {
  typedOnRev?: number | null;
}

export interface GuardedEditEngine {
  readDocument(localId: string): Promise<Readonly<LocalDocument> | null>;
  edit(localId: string, change: DraftChange, options?: EditOptions): Promise<unknown>;
}

/// Whether the editor of `kind` can carry the stored words without losing any of them.
export type WritableCheck = (contentJson: unknown, kind: DocumentKind) => boolean;

export type GuardedEdit = (localId: string, change: DraftChange, options?: EditOptions) => Promise<string>;

/// Builds the guarded edit over one engine. Resolves with the localId that took the edit.
export function makeGuardedEdit(
  engine: GuardedEditEngine,
  registry: Pick<KeepRegistry, "routeFor">,
  onRefused: (localId: string) => void,
  isWritable: WritableCheck,
): GuardedEdit {
  return (localId, change, options) => {
    const carried: DraftChange = {};
    if (change.contentJson !== undefined) carried.contentJson = change.contentJson;
    if (change.title !== undefined) carried.title = change.title;
    return editFollowingKeeps(
      registry,
      {
        edit: async (id, next) => {
          // The stored words are judged, not the new ones: writing over words this editor
          // could not show would destroy what it never displayed. A title alone is always safe.
          if (next.contentJson !== undefined) {
            // The stored record itself: its words keep their verdict while they stay stored.
            const stored = await engine.readDocument(id);
            if (stored && !isWritable(stored.contentJson, stored.kind)) {
              onRefused(id);
              throw new UnsupportedDocumentError(id);
            }
          }
          // The typed-on revision belongs to the draft the writer typed in, never to a copy.
          if (options !== undefined && id === localId) return engine.edit(id, next, options);
          return engine.edit(id, next);
        },
        exists: async (id) => (await engine.readDocument(id)) !== null,
      },
      localId,
      carried,
    );
  };
}
