import { Fragment, Slice } from "prosemirror-model";
import { EditorState, TextSelection } from "prosemirror-state";
import { splitBlock } from "prosemirror-commands";
import { describe, expect, it } from "vitest";

import { DOC_ROOT_MAX_ENTRIES, textToDoc } from "../contract";
import { docFromJson } from "./docConversion";
import { replaceDocTransaction } from "./editorTransactions";
import { editorKitFor } from "./editorKit";
import { refusalOf, rootCapAllows } from "./rootNodeCap";
import { TestEditor } from "./testing/testEditor";

describe("rootCapAllows", () => {
  it.each([
    ["under the cap", 10, 11, true],
    ["up to the cap", DOC_ROOT_MAX_ENTRIES - 1, DOC_ROOT_MAX_ENTRIES, true],
    ["one past the cap", DOC_ROOT_MAX_ENTRIES, DOC_ROOT_MAX_ENTRIES + 1, false],
    ["over the cap and shrinking", DOC_ROOT_MAX_ENTRIES + 5, DOC_ROOT_MAX_ENTRIES + 4, true],
    ["over the cap and keeping its count", DOC_ROOT_MAX_ENTRIES + 5, DOC_ROOT_MAX_ENTRIES + 5, true],
    ["over the cap and growing", DOC_ROOT_MAX_ENTRIES + 5, DOC_ROOT_MAX_ENTRIES + 6, false],
  ])("%s", (_name, before, after, allowed) => {
    expect(rootCapAllows(before, after)).toBe(allowed);
  });
});

describe("the line cap of an editor", () => {
  /// A poem of `lines` one-letter lines, the caret at the end of the last one.
  function poemOf(lines: number): TestEditor {
    const kit = editorKitFor("poem");
    const editor = new TestEditor(kit, { node: docFromJson(kit.schema, textToDoc("a\n".repeat(lines - 1) + "a"))!, tag: {} });
    editor.dispatch(editor.state.tr.setSelection(TextSelection.atEnd(editor.state.doc)));
    return editor;
  }

  it("lets a poem of 7,999 lines take one more and refuses the next, while typing on a line still goes in", () => {
    const editor = poemOf(DOC_ROOT_MAX_ENTRIES - 1);
    editor.run(splitBlock);
    expect(editor.state.doc.childCount).toBe(DOC_ROOT_MAX_ENTRIES);
    expect(editor.run(splitBlock)).toBe(true);
    expect(editor.offered.at(-1)?.applied).toBe(false);
    expect(editor.state.doc.childCount).toBe(DOC_ROOT_MAX_ENTRIES);
    editor.type("b");
    expect(editor.offered.at(-1)?.applied).toBe(true);
  });

  it("refuses a paste of lines that would cross the cap whole", () => {
    const editor = poemOf(DOC_ROOT_MAX_ENTRIES - 2);
    const { schema } = editor.state;
    const lines = Fragment.from([1, 2, 3, 4].map((n) => schema.node("paragraph", null, [schema.text(`line ${n}`)])));
    editor.paste(new Slice(lines, 1, 1));
    expect(editor.state.doc.childCount).toBe(DOC_ROOT_MAX_ENTRIES - 2);
  });

  it("lets a poem stored over the cap be seeded, shrink and change in place, but never grow", () => {
    const editor = poemOf(3);
    editor.dispatch(replaceDocTransaction(editor.state, textToDoc("a\n".repeat(DOC_ROOT_MAX_ENTRIES + 1) + "a"))!);
    expect(editor.state.doc.childCount).toBe(DOC_ROOT_MAX_ENTRIES + 2);
    editor.dispatch(editor.state.tr.setSelection(TextSelection.atEnd(editor.state.doc)));
    editor.type("b");
    expect(editor.state.doc.lastChild?.textContent).toBe("ab");
    editor.run(splitBlock);
    expect(editor.state.doc.childCount).toBe(DOC_ROOT_MAX_ENTRIES + 2);
    const end = editor.state.doc.content.size;
    editor.dispatch(editor.state.tr.delete(end - 4, end));
    expect(editor.state.doc.childCount).toBe(DOC_ROOT_MAX_ENTRIES + 1);
  });
});

describe("refusalOf", () => {
  it("tells a change refused for the line cap from one refused for the character limit", () => {
    const kit = editorKitFor("poem");
    const full = EditorState.create({ doc: docFromJson(kit.schema, textToDoc("a\n".repeat(DOC_ROOT_MAX_ENTRIES - 1) + "a"))!, plugins: [...kit.plugins] });
    const split = full.tr.split(full.doc.content.size - 1);
    expect(refusalOf(full, split)).toBe("too_many_lines");
    const long = EditorState.create({ doc: docFromJson(kit.schema, textToDoc("x".repeat(kit.characterLimit)))!, plugins: [...kit.plugins] });
    expect(refusalOf(long, long.tr.insertText("y", 1))).toBe("too_long");
  });
});
