/// The line cap of an editor. The library stores no document of more than
/// `DOC_ROOT_MAX_ENTRIES` top-level nodes (a poem's lines, a story's paragraphs and scene
/// breaks), so the editor refuses whole any change that would grow a document past it, as the
/// character limit does: words the library cannot store would live only on screen.

import { Plugin, PluginKey, type EditorState, type Transaction } from "prosemirror-state";

import { DOC_ROOT_MAX_ENTRIES } from "../contract";
import { SEED_META } from "./transactionMeta";

export const rootNodeCapKey = new PluginKey("rootNodeCap");

/// Why the editor refused a change: past the character limit, or past the line cap.
export type EditorInputRefusal = "too_long" | "too_many_lines";

/// Whether a change from `before` top-level nodes to `after` may apply. A document already over
/// the cap (stored before the cap was kept) may shrink or change in place but never grow.
export function rootCapAllows(before: number, after: number): boolean {
  return after <= DOC_ROOT_MAX_ENTRIES || after <= before;
}

/// The cap plugin. Words seeded from the store pass, as they do the character limit.
export function rootNodeCap(): Plugin {
  return new Plugin({
    key: rootNodeCapKey,
    filterTransaction(tr, state) {
      if (!tr.docChanged || tr.getMeta(SEED_META) === true) return true;
      return rootCapAllows(state.doc.childCount, tr.doc.childCount);
    },
  });
}

/// The reason the editor gives for a refused change of `state`: the line cap when the change
/// would grow the document past it, the character limit otherwise.
export function refusalOf(state: EditorState, tr: Transaction): EditorInputRefusal {
  return rootCapAllows(state.doc.childCount, tr.doc.childCount) ? "too_long" : "too_many_lines";
}
