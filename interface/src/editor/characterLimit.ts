/// The character limit of an editor: refuses whole any change that grows the document past it.

import { Plugin, PluginKey } from "prosemirror-state";

import { countDocCharacters, limitAllows } from "./characterCount";
import { SEED_META } from "./transactionMeta";

export const characterCountKey = new PluginKey("characterCount");

/// The limit plugin. A refused change is dropped before it applies: nothing is trimmed and
/// nothing is announced, so a paste that would cross the limit never lands half-way. Words
/// seeded from the store pass: they are already stored, and an editor that kept its old words
/// on screen would write them back over the stored ones with the next keystroke.
export function characterCount(limit: number): Plugin {
  return new Plugin({
    key: characterCountKey,
    filterTransaction(tr, state) {
      if (!tr.docChanged || tr.getMeta(SEED_META) === true) return true;
      const after = countDocCharacters(tr.doc);
      // The old document is walked only when the new one is over the limit.
      if (!limit || after <= limit) return true;
      return limitAllows(countDocCharacters(state.doc), after, limit);
    },
  });
}
