import { undo } from "prosemirror-history";
import { describe, expect, it } from "vitest";

import { textToDoc, type DocJson } from "../contract";
import { docToJson } from "./docConversion";
import { editorKitFor } from "./editorKit";
import { insertLineAtCaret, replaceDocTransaction } from "./editorTransactions";
import { PREVENT_UPDATE_META, SEED_META } from "./transactionMeta";
import { builders } from "./testing/docBuilder";
import { TestEditor } from "./testing/testEditor";

const story = builders("story");
const poem = builders("poem");

describe("insertLineAtCaret", () => {
  it.each([
    ["splits the line around the caret", story.doc(story.p("one<a>two")), story.doc(story.p("one"), story.p("note"), story.p("<a>two"))],
    ["follows a line when the caret is at its end", story.doc(story.p("one<a>"), story.p("two")), story.doc(story.p("one"), story.p("note"), story.p("<a>two"))],
    ["replaces the selection", story.doc(story.p("on<a>e tw<b>o")), story.doc(story.p("on"), story.p("note"), story.p("<a>o"))],
    ["puts the caret at the end of the new line when nothing follows", story.doc(story.p("one<a>")), story.doc(story.p("one"), story.p("note<a>"))],
  ])("%s", (_name, start, expected) => {
    const e = new TestEditor(editorKitFor("story"), start);
    e.dispatch(insertLineAtCaret(e.state, "note")!);
    expect(e.state.doc.eq(expected.node)).toBe(true);
    expect(e.state.selection.from).toBe(expected.tag.a);
  });

  it("inserts the text without the marks at the caret, as an undoable edit", () => {
    const e = new TestEditor(editorKitFor("story"), story.doc(story.p(story.strong("bold<a>"))));
    const tr = insertLineAtCaret(e.state, "plain")!;
    expect(tr.getMeta("addToHistory")).toBeUndefined();
    e.dispatch(tr);
    expect(e.state.doc.eq(story.doc(story.p(story.strong("bold")), story.p("plain")).node)).toBe(true);
    e.run(undo);
    expect(e.state.doc.eq(story.doc(story.p(story.strong("bold"))).node)).toBe(true);
  });

  it.each(["", "   ", "\t \n"])("gives nothing for blank text %j", (text) => {
    const e = new TestEditor(editorKitFor("story"), story.doc(story.p("x<a>")));
    expect(insertLineAtCaret(e.state, text)).toBeNull();
  });
});

describe("replaceDocTransaction", () => {
  it("replaces the whole document unannounced and out of the undo history, keeping the caret near", () => {
    const e = new TestEditor(editorKitFor("poem"), poem.doc(poem.p("first li<a>ne"), poem.p("second")));
    const tr = replaceDocTransaction(e.state, textToDoc("first line\nchanged"))!;
    expect([tr.getMeta(SEED_META), tr.getMeta(PREVENT_UPDATE_META), tr.getMeta("addToHistory")]).toEqual([true, true, false]);
    e.dispatch(tr);
    expect(docToJson(e.state.doc)).toEqual(textToDoc("first line\nchanged"));
    expect(e.state.selection.from).toBe(9);
    expect(e.run(undo)).toBe(false);
  });

  it("clamps the caret to a shorter document", () => {
    const e = new TestEditor(editorKitFor("poem"), poem.doc(poem.p("a long first line"), poem.p("and more<a>")));
    e.dispatch(replaceDocTransaction(e.state, textToDoc("ab"))!);
    expect(e.state.selection.from).toBe(3);
  });

  it.each<[string, DocJson]>([
    ["an identical document", textToDoc("same\nwords")],
    ["a node the kind lacks", { type: "doc", content: [{ type: "heading", attrs: { level: 2 }, content: [{ type: "text", text: "H" }] }] }],
    ["a document that is not one", { type: "doc", content: [] }],
  ])("gives nothing for %s", (_name, json) => {
    const e = new TestEditor(editorKitFor("poem"), poem.doc(poem.p("same"), poem.p("words")));
    expect(replaceDocTransaction(e.state, json)).toBeNull();
  });
});
