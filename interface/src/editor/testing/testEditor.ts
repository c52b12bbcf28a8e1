/// An editor without a DOM: the kit's plugins run against plain editor states, and typing goes
/// through the same text-input hooks the view would call.

import { Slice } from "prosemirror-model";
import { EditorState, TextSelection, type Command, type Plugin, type Transaction } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";

import type { DocJson } from "../../contract";
import { docToJson } from "../docConversion";
import type { EditorKit } from "../editorKit";
import type { TaggedDoc } from "./docBuilder";

type TextInputHook = (view: EditorView, from: number, to: number, text: string, deflt: () => Transaction) => boolean;
type PasteHook = (slice: Slice, view: EditorView, plain: boolean) => Slice;

export class TestEditor {
  state: EditorState;
  /// Every transaction offered, and whether it applied.
  readonly offered: Array<{ tr: Transaction; applied: boolean }> = [];

  constructor(kit: EditorKit, start: TaggedDoc) {
    const { a, b } = start.tag;
    const selection =
      a === undefined ? undefined : TextSelection.create(start.node, a, b ?? a);
    this.state = EditorState.create({ doc: start.node, selection, plugins: [...kit.plugins] });
  }

  readonly dispatch = (tr: Transaction): void => {
    const next = this.state.applyTransaction(tr);
    this.offered.push({ tr, applied: next.transactions.length > 0 });
    this.state = next.state;
  };

  private get view(): EditorView {
    return { state: this.state, dispatch: this.dispatch, composing: false } as unknown as EditorView;
  }

  /// Types `text` one character at a time, as a writer would.
  type(text: string): this {
    for (const ch of text) {
      const { from, to } = this.state.selection;
      const deflt = () => this.state.tr.insertText(ch, from, to);
      const handled = this.state.plugins.some((plugin: Plugin) => {
        const hook = plugin.props.handleTextInput as TextInputHook | undefined;
        return hook?.call(plugin, this.view, from, to, ch, deflt) === true;
      });
      if (!handled) this.dispatch(deflt());
    }
    return this;
  }

  /// Pastes `slice` over the selection after every paste transform of the kit.
  paste(slice: Slice): this {
    let transformed = slice;
    for (const plugin of this.state.plugins) {
      const hook = plugin.props.transformPasted as PasteHook | undefined;
      if (hook) transformed = hook.call(plugin, transformed, this.view, false);
    }
    this.dispatch(this.state.tr.replaceSelection(transformed).setMeta("paste", true));
    return this;
  }

  run(command: Command): boolean {
    return command(this.state, this.dispatch);
  }

  get json(): DocJson {
    return docToJson(this.state.doc);
  }
}
