import { Fragment, Slice } from "prosemirror-model";
import { NodeSelection } from "prosemirror-state";
import { describe, expect, it } from "vitest";

import type { CapabilityState } from "../session/accountState";
import type { DocumentKind } from "../contract";
import { editorKitFor } from "./editorKit";
import { setSceneBreak } from "./sceneBreak";
import { builders, type TaggedDoc } from "./testing/docBuilder";
import { TestEditor } from "./testing/testEditor";

const story = builders("story");
const poem = builders("poem");

function editor(kind: DocumentKind, start: TaggedDoc, books: CapabilityState = "available") {
  return new TestEditor(editorKitFor(kind, books), start);
}

describe("typing a scene break", () => {
  it.each(["---", "***"])("%s on an empty story line becomes a break before an empty line holding the caret", (typed) => {
    const e = editor("story", story.doc(story.p("before"), story.p("<a>"), story.p("after"))).type(typed);
    expect(e.state.doc.eq(story.doc(story.p("before"), story.sceneBreak(), story.p(), story.p("after")).node)).toBe(true);
    expect(e.state.selection.$from.parent.content.size).toBe(0);
    expect(e.state.selection.$from.index(0)).toBe(2);
  });

  it.each([
    ["after other text on the line", "story", "available", story.doc(story.p("so<a>"))],
    ["before existing text", "story", "available", story.doc(story.p("<a>text"))],
    ["in a poem", "poem", "available", poem.doc(poem.p("<a>"))],
    ["in a story without books", "story", "absent", story.doc(story.p("<a>"))],
  ] as const)("stays as typed %s", (_name, kind, books, start) => {
    const e = editor(kind, start, books);
    const before = e.state.doc.textContent;
    e.type("---");
    expect(e.state.doc.textContent.replace(before, "")).toBe("---");
    let breaks = 0;
    e.state.doc.descendants((n) => void (n.type.name === "sceneBreak" && breaks++));
    expect(breaks).toBe(0);
  });

  it("lets a story with the capability unknown type one", () => {
    const e = editor("story", story.doc(story.p("<a>")), "unknown").type("---");
    expect(e.state.doc.firstChild?.type.name).toBe("sceneBreak");
  });
});

describe("setSceneBreak", () => {
  it("at the end of the document adds an empty paragraph after the break, with the caret in it", () => {
    const e = editor("story", story.doc(story.p("the end<a>")));
    expect(e.run(setSceneBreak)).toBe(true);
    expect(e.state.doc.eq(story.doc(story.p("the end"), story.sceneBreak(), story.p()).node)).toBe(true);
    expect(e.state.selection.$from.index(0)).toBe(2);
    expect(e.state.selection.empty).toBe(true);
  });

  it("in the middle of a line splits it and puts the caret at the start of the second half", () => {
    const e = editor("story", story.doc(story.p("one<a>two")));
    e.run(setSceneBreak);
    expect(e.state.doc.eq(story.doc(story.p("one"), story.sceneBreak(), story.p("two")).node)).toBe(true);
    expect(e.state.selection.from).toBe(story.doc(story.p("one"), story.sceneBreak(), story.p("<a>two")).tag.a);
  });

  it("replaces a selected range", () => {
    const e = editor("story", story.doc(story.p("keep<a>drop"), story.p("gone<b>rest")));
    e.run(setSceneBreak);
    expect(e.state.doc.eq(story.doc(story.p("keep"), story.sceneBreak(), story.p("rest")).node)).toBe(true);
  });

  it("replaces a selected scene break by a new one", () => {
    const e = editor("story", story.doc(story.p("a"), story.sceneBreak(), story.p("b")));
    e.dispatch(e.state.tr.setSelection(NodeSelection.create(e.state.doc, 3)));
    e.run(setSceneBreak);
    let breaks = 0;
    e.state.doc.descendants((n) => void (n.type.name === "sceneBreak" && breaks++));
    expect(breaks).toBe(1);
  });

  it.each([
    ["a poem", "poem", "available"],
    ["a story without books", "story", "absent"],
  ] as const)("in %s changes nothing and reports false", (_name, kind, books) => {
    const b = builders(kind);
    const e = editor(kind, b.doc(b.p("x<a>")), books);
    const before = e.state.doc;
    expect(e.run(setSceneBreak)).toBe(false);
    expect(e.state.doc).toBe(before);
  });
});

describe("pasting scene breaks where they may not be made", () => {
  const pasted = (b: ReturnType<typeof builders>) =>
    new Slice(Fragment.from([b.p("x").nodes[0]!, b.sceneBreak().nodes[0]!, b.p("y").nodes[0]!]), 1, 1);

  it.each([
    ["a poem", "poem", "available"],
    ["a story without books", "story", "absent"],
  ] as const)("into %s turns each into a '* * *' line and keeps the rest", (_name, kind, books) => {
    const b = builders(kind);
    const e = editor(kind, b.doc(b.p("a<a>b")), books).paste(pasted(b));
    expect(e.state.doc.eq(b.doc(b.p("ax"), b.p("* * *"), b.p("yb")).node)).toBe(true);
  });

  it("into a story with books keeps them as breaks", () => {
    const e = editor("story", story.doc(story.p("a<a>b"))).paste(pasted(story));
    expect(e.state.doc.eq(story.doc(story.p("ax"), story.sceneBreak(), story.p("yb")).node)).toBe(true);
  });
});
