import { Fragment, Slice } from "prosemirror-model";
import { describe, expect, it } from "vitest";

import type { DocumentKind } from "../contract";
import { editorKitFor } from "./editorKit";
import { builders } from "./testing/docBuilder";
import { TestEditor } from "./testing/testEditor";

const story = builders("story");
const poem = builders("poem");

function typed(kind: DocumentKind, start: string, text: string) {
  const b = builders(kind);
  return new TestEditor(editorKitFor(kind), b.doc(b.p(start + "<a>"))).type(text);
}

describe("emphasis typed in markdown style", () => {
  const { doc, p, strong, em } = poem;
  it.each([
    ["**cat**", doc(p("the ", strong("cat")))],
    ["__cat__", doc(p("the ", strong("cat")))],
    ["*cat*", doc(p("the ", em("cat")))],
    ["_cat_", doc(p("the ", em("cat")))],
    ["**big cat**", doc(p("the ", strong("big cat")))],
  ])("%s after white space turns into a mark without its delimiters", (text, expected) => {
    expect(typed("poem", "the ", text).state.doc.eq(expected.node)).toBe(true);
  });

  it("works at the very start of a line", () => {
    expect(typed("story", "", "*so*").state.doc.eq(story.doc(story.p(story.em("so"))).node)).toBe(true);
  });

  it.each([
    ["inside a word", "snake", "_case_"],
    ["around white space only", "the ", "** **"],
    ["with a space inside the opening delimiter", "the ", "* cat*"],
    ["three stars on an empty line of a poem", "", "***"],
  ])("leaves the characters as typed %s", (_name, start, text) => {
    const e = typed("poem", start, text);
    expect(e.state.doc.textContent).toBe(start + text);
    let marked = false;
    e.state.doc.descendants((n) => void (n.marks.length > 0 && (marked = true)));
    expect(marked).toBe(false);
  });

  it("lets text typed after the closing delimiter be plain again", () => {
    const e = typed("poem", "", "**a** b");
    expect(e.state.doc.eq(poem.doc(poem.p(poem.strong("a"), " b")).node)).toBe(true);
  });
});

describe("heading shortcuts", () => {
  it.each([
    ["## ", 2],
    ["### ", 3],
  ])("%s at the start of a story line makes a level-%i heading", (text, level) => {
    const e = typed("story", "", text + "Chapter");
    expect(e.state.doc.eq(story.doc(story.h(level)("Chapter")).node)).toBe(true);
  });

  it("stays text in a poem", () => {
    expect(typed("poem", "", "## x").state.doc.textContent).toBe("## x");
  });
});

describe("emphasis in pasted text", () => {
  it("turns the same patterns into marks, keeping the text's own marks", () => {
    const { schema, doc, p, strong, em } = poem;
    const italic = schema.marks.italic!.create();
    const slice = new Slice(Fragment.from(schema.text("a **b** and _c_, d*e*", [italic])), 0, 0);
    const e = new TestEditor(editorKitFor("poem"), doc(p("<a>"))).paste(slice);
    expect(e.state.doc.eq(doc(p(em("a ", strong("b"), " and c, d*e*"))).node)).toBe(true);
  });
});
