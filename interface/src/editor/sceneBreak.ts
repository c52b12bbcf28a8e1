/// Scene breaks: the command that inserts one, the typing rule for "---" and "***", and the
/// paste rule that turns them back into text where the writer may not create them.

import { Fragment, Slice, type Node as ProseNode, type Schema } from "prosemirror-model";
import { InputRule, inputRules } from "prosemirror-inputrules";
import { Plugin, PluginKey, Selection, TextSelection, type Command, type EditorState } from "prosemirror-state";

import { SCENE_BREAK_TEXT } from "../contract";

export const sceneBreakKey = new PluginKey("sceneBreak");

/// Carries the scene-break option of an editor, so commands read it from the editor state.
/// The option lives on the plugin, not in a state field: an editor reconfigured for another
/// account keeps the fields of plugins with the same key, and would keep the old option.
export function sceneBreakOptions(insertable: boolean): Plugin {
  return new Plugin({ key: sceneBreakKey, insertable });
}

function insertable(state: EditorState): boolean {
  return sceneBreakKey.get(state)?.spec.insertable === true;
}

/// Inserts a scene break at the selection, replacing a non-empty one, and leaves the caret in
/// the text block after it, adding an empty paragraph when nothing follows. False, with nothing
/// changed, when the editor may not create scene breaks.
export const setSceneBreak: Command = (state, dispatch) => {
  const type = state.schema.nodes.sceneBreak;
  if (!type || !insertable(state)) return false;
  const tr = state.tr;
  if (!tr.selection.empty) tr.deleteSelection();
  const $pos = tr.selection.$from;
  let at = $pos.pos;
  if ($pos.parent.isTextblock) {
    if ($pos.parentOffset === 0) at = $pos.before();
    else if ($pos.parentOffset === $pos.parent.content.size) at = $pos.after();
    else {
      tr.split($pos.pos);
      at = $pos.pos + 1;
    }
  }
  const $at = tr.doc.resolve(at);
  if (!$at.parent.canReplaceWith($at.index(), $at.index(), type)) return false;
  if (!dispatch) return true;
  tr.insert(at, type.create());
  const after = at + 1;
  const $after = tr.doc.resolve(after);
  const next = $after.nodeAfter;
  if (next === null) {
    const paragraph = state.schema.nodes.paragraph;
    if (paragraph) tr.insert(after, paragraph.create());
    tr.setSelection(Selection.near(tr.doc.resolve(after + 1)));
  } else if (next.isTextblock) {
    tr.setSelection(TextSelection.create(tr.doc, after + 1));
  } else {
    tr.setSelection(Selection.near($after));
  }
  dispatch(tr.scrollIntoView());
  return true;
};

/// Typing the third character of "---" or "***" on an otherwise empty line puts a scene break
/// before that line and clears it. Anywhere else the characters stay as typed.
export function sceneBreakTypingRule(schema: Schema): Plugin {
  const rule = new InputRule(/^(---|\*\*\*)$/, (state, _match, start, end) => {
    const type = schema.nodes.sceneBreak;
    const $start = state.doc.resolve(start);
    const $end = state.doc.resolve(end);
    if (!type || !$start.parent.isTextblock || $start.parentOffset !== 0) return null;
    if ($end.parentOffset !== $end.parent.content.size) return null;
    const before = $start.before();
    const tr = state.tr.delete(start, end).insert(before, type.create());
    return tr.setSelection(TextSelection.create(tr.doc, before + 2));
  });
  return inputRules({ rules: [rule] });
}

function breaksToText(fragment: Fragment, schema: Schema): Fragment {
  const nodes: ProseNode[] = [];
  fragment.forEach((node) => {
    if (node.type.name === "sceneBreak") {
      nodes.push(schema.nodes.paragraph!.create(null, schema.text(SCENE_BREAK_TEXT)));
    } else {
      nodes.push(node.isLeaf ? node : node.copy(breaksToText(node.content, schema)));
    }
  });
  return Fragment.from(nodes);
}

/// For editors that may not create scene breaks: every pasted scene break, at any depth,
/// arrives as a paragraph reading "* * *", so a paste can never smuggle one in.
export function sceneBreakPaste(schema: Schema): Plugin {
  return new Plugin({
    props: {
      transformPasted: (slice) =>
        new Slice(breaksToText(slice.content, schema), slice.openStart, slice.openEnd),
    },
  });
}
