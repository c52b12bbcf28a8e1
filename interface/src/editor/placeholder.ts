/// The "Begin." placeholder of an empty, editable editor.

import { Plugin, PluginKey, type EditorState } from "prosemirror-state";
import { Decoration, DecorationSet, type EditorView } from "prosemirror-view";

export const PLACEHOLDER_TEXT = "Begin.";

/// Tracks whether the editor is editable: decorations see only the state, and a read-only draft
/// must not invite typing.
const placeholderKey = new PluginKey<boolean>("placeholder");

function isEmptyDoc(state: EditorState): boolean {
  const first = state.doc.firstChild;
  return state.doc.childCount === 1 && first !== null && first.type.name === "paragraph" && first.content.size === 0;
}

/// Marks the lone empty paragraph with the placeholder text; the stylesheet draws it from the
/// `data-placeholder` attribute without taking space.
export function placeholder(): Plugin<boolean> {
  return new Plugin<boolean>({
    key: placeholderKey,
    state: {
      init: () => true,
      apply: (tr, editable) => (tr.getMeta(placeholderKey) as boolean | undefined) ?? editable,
    },
    props: {
      decorations(state) {
        if (!placeholderKey.getState(state) || !isEmptyDoc(state)) return null;
        const size = state.doc.firstChild!.nodeSize;
        return DecorationSet.create(state.doc, [
          Decoration.node(0, size, { class: "is-empty", "data-placeholder": PLACEHOLDER_TEXT }),
        ]);
      },
    },
  });
}

/// Tells the placeholder whether the editor is now editable.
export function notePlaceholderEditable(view: EditorView, editable: boolean): void {
  if (placeholderKey.getState(view.state) === undefined) return;
  view.dispatch(view.state.tr.setMeta(placeholderKey, editable).setMeta("addToHistory", false));
}
