/// The desk page's handlers for the editing commands of the menu and shortcuts.

import type { EditorView } from "prosemirror-view";

import type { HandlerTable } from "../desktop/commandBus";
import { runEditorCommand, toggleBold, toggleItalic } from "./commands";
import type { EditorController } from "./editorController";
import { setSceneBreak } from "./sceneBreak";

export type EditorCommandSources = {
  /// The live editor, or null before it exists.
  editor: () => EditorView | null;
  controller: EditorController;
  /// Sends everything the engine holds for the service.
  flush: () => Promise<unknown>;
};

/// Handlers for "bold", "italic", "scene-break" and "save-now". The editing ones act only on an
/// editable editor; saving commits the held words before flushing, so the flush carries them.
export function editorCommandHandlers(sources: EditorCommandSources): HandlerTable {
  return {
    bold: () => void runEditorCommand(sources.editor(), toggleBold),
    italic: () => void runEditorCommand(sources.editor(), toggleItalic),
    "scene-break": () => void runEditorCommand(sources.editor(), setSceneBreak),
    "save-now": async () => {
      await sources.controller.commitNow();
      await sources.flush();
    },
  };
}
