/// The desk page's command handlers, registered on the shell's bus above the shell's own.

import type { EditorView } from "prosemirror-view";

import type { DocumentKind } from "../../contract";
import type { HandlerTable } from "../../desktop/commandBus";
import { editorCommandHandlers, type EditorController } from "../../editor";
import type { LocalDocument } from "../../writing-core";

/// Above the shell's priority-0 handlers, so the open page answers first.
export const DESK_COMMAND_PRIORITY = 1;

export type DeskCommandSources = {
  editor: () => EditorView | null;
  controller: EditorController;
  flush: () => Promise<unknown>;
  createDocument: (kind: DocumentKind) => Promise<LocalDocument | null>;
  /// Opens the new draft's desk with its title selected.
  openNew: (localId: string) => void;
  /// Present only while the passage note is offered.
  passageNote?: (() => unknown) | null;
  /// Present only while the gutter shows.
  scansionLine?: (() => unknown) | null;
};

export function deskCommandHandlers(sources: DeskCommandSources): HandlerTable {
  const table: HandlerTable = {
    ...editorCommandHandlers({ editor: sources.editor, controller: sources.controller, flush: sources.flush }),
    "new-poem": async () => {
      // The open words go into the library before anything else does.
      await sources.controller.commitNow();
      const created = await sources.createDocument("poem");
      if (created) sources.openNew(created.localId);
    },
  };
  const { passageNote, scansionLine } = sources;
  if (passageNote) table["passage-note"] = () => void passageNote();
  if (scansionLine) table["scansion-line"] = () => void scansionLine();
  return table;
}
