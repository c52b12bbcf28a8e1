import { describe, expect, it } from "vitest";
import { TextSelection } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";

import { editorKitFor } from "./editorKit";
import { applyRhymeTint, rhymeTintKey, type RhymeTintSpan } from "./rhymeTint";
import { builders } from "./testing/docBuilder";
import { TestEditor } from "./testing/testEditor";

const poem = builders("poem");

function tinted(spans: RhymeTintSpan[]) {
  const start = poem.doc(poem.p("<s1>moon<e1> and <s2>June<e2><a>"));
  const e = new TestEditor(editorKitFor("poem"), start);
  const view = { get state() { return e.state; }, dispatch: e.dispatch } as unknown as EditorView;
  applyRhymeTint(view, spans);
  return { e, view, tag: start.tag };
}

function tints(e: TestEditor) {
  return rhymeTintKey
    .getState(e.state)!
    .find()
    .map((d) => ({ from: d.from, to: d.to, family: (d.spec as { family: string }).family }));
}

describe("the rhyme tint layer", () => {
  it("replaces the whole set, skipping empty spans, outside the undo history", () => {
    const { e, view } = tinted([{ from: 1, to: 5, family: "a" }]);
    applyRhymeTint(view, [
      { from: 10, to: 14, family: "b" },
      { from: 3, to: 3, family: "c" },
    ]);
    expect(tints(e)).toEqual([{ from: 10, to: 14, family: "b" }]);
    expect(e.offered.every(({ tr }) => tr.getMeta("addToHistory") === false)).toBe(true);
  });

  it("drops a word's tint at once when typing inside it, keeping the others where they moved", () => {
    const { e, tag } = tinted([
      { from: 1, to: 5, family: "a" },
      { from: 10, to: 14, family: "a" },
    ]);
    e.dispatch(e.state.tr.insertText("o", tag.s1! + 2));
    expect(tints(e)).toEqual([{ from: 11, to: 15, family: "a" }]);
  });

  it("hands the editor nothing for the tints it already shows, as a keystroke moved them", () => {
    const { e, view, tag } = tinted([
      { from: 1, to: 5, family: "a" },
      { from: 10, to: 14, family: "b" },
    ]);
    e.dispatch(e.state.tr.insertText("an", tag.e1! + 1));
    const offered = e.offered.length;
    applyRhymeTint(view, [
      { from: 12, to: 16, family: "b" },
      { from: 1, to: 5, family: "a" },
    ]);
    expect(e.offered.length).toBe(offered);
    applyRhymeTint(view, [{ from: 12, to: 16, family: "b" }]);
    expect(e.offered.length).toBe(offered + 1);
    expect(tints(e)).toEqual([{ from: 12, to: 16, family: "b" }]);
  });

  it("keeps the set through a change of selection only", () => {
    const { e } = tinted([{ from: 1, to: 5, family: "g" }]);
    e.dispatch(e.state.tr.setSelection(TextSelection.create(e.state.doc, 2)));
    expect(tints(e)).toHaveLength(1);
  });

  it("ignores spans that no longer fit the document", () => {
    const { e } = tinted([{ from: 10, to: 99, family: "a" }]);
    expect(tints(e)).toEqual([]);
  });

  it("does nothing without an editor or in a story", () => {
    expect(() => applyRhymeTint(null, [{ from: 1, to: 2, family: "a" }])).not.toThrow();
    const e = new TestEditor(editorKitFor("story"), builders("story").doc(builders("story").p("x")));
    const view = { state: e.state, dispatch: e.dispatch } as unknown as EditorView;
    applyRhymeTint(view, [{ from: 1, to: 2, family: "a" }]);
    expect(e.offered).toEqual([]);
  });
});
