/// The editing commands of the kit and the keys that run them.

import { baseKeymap, setBlockType, toggleMark } from "prosemirror-commands";
import { redo, undo } from "prosemirror-history";
import { undoInputRule } from "prosemirror-inputrules";
import { keymap } from "prosemirror-keymap";
import type { Schema } from "prosemirror-model";
import type { Command, Plugin } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";

function markToggle(name: "bold" | "italic"): Command {
  return (state, dispatch, view) => {
    const type = state.schema.marks[name];
    return type ? toggleMark(type)(state, dispatch, view) : false;
  };
}

export const toggleBold: Command = markToggle("bold");
export const toggleItalic: Command = markToggle("italic");

/// A line break inside the block. The break takes the marks at the caret (those switched on
/// there included), and typing after it continues them, so a bold line broken in two stays bold.
export const insertHardBreak: Command = (state, dispatch) => {
  const type = state.schema.nodes.hardBreak;
  if (!type) return false;
  const { $from } = state.selection;
  if (!$from.parent.canReplaceWith($from.index(), $from.index(), type)) return false;
  if (dispatch) dispatch(state.tr.replaceSelectionWith(type.create(), true).scrollIntoView());
  return true;
};

/// Makes the block a heading of `level`, or a paragraph again when it already is one.
export function toggleHeading(level: 2 | 3): Command {
  return (state, dispatch, view) => {
    const { heading, paragraph } = state.schema.nodes;
    if (!heading || !paragraph) return false;
    const parent = state.selection.$from.parent;
    const isThis = parent.type === heading && parent.attrs.level === level;
    return isThis
      ? setBlockType(paragraph)(state, dispatch, view)
      : setBlockType(heading, { level })(state, dispatch, view);
  };
}

/// The kit's keys, ahead of the framework's base keys. Undo and redo are bound on the Cyrillic
/// layout too, where the same physical keys produce other letters.
export function editorKeymaps(schema: Schema): Plugin[] {
  const keys: Record<string, Command> = {
    "Mod-b": toggleBold,
    "Mod-i": toggleItalic,
    "Shift-Enter": insertHardBreak,
    "Mod-Enter": insertHardBreak,
    "Mod-z": undo,
    "Shift-Mod-z": redo,
    "Mod-y": redo,
    "Mod-я": undo,
    "Shift-Mod-я": redo,
    "Mod-н": redo,
    Backspace: undoInputRule,
  };
  if (schema.nodes.heading) {
    keys["Mod-Alt-2"] = toggleHeading(2);
    keys["Mod-Alt-3"] = toggleHeading(3);
  }
  return [keymap(keys), keymap(baseKeymap)];
}

/// Runs an editing command on a live, editable editor after focusing it, as the menu and
/// shortcut handlers of the desk page do. False, with nothing done, on a read-only editor.
export function runEditorCommand(view: EditorView | null, command: Command): boolean {
  if (!view || !view.editable) return false;
  view.focus();
  return command(view.state, view.dispatch, view);
}
