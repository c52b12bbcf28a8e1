/// The two editor transactions the desk page builds: a line inserted at the caret, and the whole
/// document replaced by the stored one.

import type { ResolvedPos } from "prosemirror-model";
import { Selection, TextSelection, type EditorState, type Transaction } from "prosemirror-state";

import type { DocJson } from "../contract";
import { docFromJson } from "./docConversion";
import { PREVENT_UPDATE_META, SEED_META } from "./transactionMeta";

function nearestText($pos: ResolvedPos): Selection | null {
  if ($pos.parent.inlineContent) return TextSelection.create($pos.doc, $pos.pos);
  return Selection.findFrom($pos, 1, true) ?? Selection.findFrom($pos, -1, true);
}

/// A new paragraph holding `text`, without marks, in place of the selection (splitting the
/// paragraph around the caret), with the caret after it. An ordinary, undoable edit. Null for
/// blank text or a schema without paragraphs.
export function insertLineAtCaret(state: EditorState, text: string): Transaction | null {
  const paragraph = state.schema.nodes.paragraph;
  if (text.trim() === "" || !paragraph) return null;
  const tr = state.tr.replaceSelectionWith(paragraph.create(null, state.schema.text(text)), false);
  const last = tr.steps[tr.steps.length - 1];
  if (last) {
    let end = 0;
    last.getMap().forEach((_from, _to, _newFrom, newTo) => {
      end = newTo;
    });
    const selection = Selection.findFrom(tr.doc.resolve(end), 1, true) ?? Selection.findFrom(tr.doc.resolve(end), -1, true);
    if (selection) tr.setSelection(selection);
  }
  return tr.scrollIntoView();
}

/// The whole document replaced by `json`, outside the undo history and unannounced, with the
/// caret at the text position nearest its old start. Null when `json` cannot be held by the
/// editor's schema or equals the current document node for node.
export function replaceDocTransaction(state: EditorState, json: DocJson): Transaction | null {
  const doc = docFromJson(state.schema, json);
  if (doc === null || doc.eq(state.doc)) return null;
  const tr = state.tr.replaceWith(0, state.doc.content.size, doc.content);
  const at = Math.min(state.selection.from, tr.doc.content.size);
  const selection = nearestText(tr.doc.resolve(at));
  if (selection) tr.setSelection(selection);
  return tr.setMeta("addToHistory", false).setMeta(SEED_META, true).setMeta(PREVENT_UPDATE_META, true);
}
