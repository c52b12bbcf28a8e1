import { undo, redo } from "prosemirror-history";
import { describe, expect, it } from "vitest";

import { insertHardBreak, toggleBold, toggleHeading, toggleItalic } from "./commands";
import { editorKitFor } from "./editorKit";
import { builders } from "./testing/docBuilder";
import { TestEditor } from "./testing/testEditor";

const story = builders("story");

describe("editing commands", () => {
  it.each([
    ["bold", toggleBold, story.doc(story.p("a ", story.strong("cat")))],
    ["italic", toggleItalic, story.doc(story.p("a ", story.em("cat")))],
  ])("toggle %s on a selection, and off again", (_name, command, marked) => {
    const e = new TestEditor(editorKitFor("story"), story.doc(story.p("a <a>cat<b>")));
    e.run(command);
    expect(e.state.doc.eq(marked.node)).toBe(true);
    e.run(command);
    expect(e.state.doc.eq(story.doc(story.p("a cat")).node)).toBe(true);
  });

  it("breaks a line inside its block and keeps the caret's marks going after the break", () => {
    const e = new TestEditor(editorKitFor("story"), story.doc(story.p(story.strong("bold<a>"))));
    e.run(insertHardBreak);
    e.type("on");
    expect(e.state.doc.eq(story.doc(story.p(story.strong("bold", story.br(), "on"))).node)).toBe(true);
  });

  it("keeps bold switched on at an empty caret going after a line break", () => {
    const e = new TestEditor(editorKitFor("story"), story.doc(story.p("plain<a>")));
    e.run(toggleBold);
    e.run(insertHardBreak);
    e.type("on");
    expect(e.state.doc.eq(story.doc(story.p("plain", story.strong(story.br(), "on"))).node)).toBe(true);
  });

  it("toggles a heading level and turns it back into a paragraph", () => {
    const e = new TestEditor(editorKitFor("story"), story.doc(story.p("Ti<a>tle")));
    e.run(toggleHeading(3));
    expect(e.state.doc.eq(story.doc(story.h(3)("Title")).node)).toBe(true);
    e.run(toggleHeading(2));
    expect(e.state.doc.eq(story.doc(story.h(2)("Title")).node)).toBe(true);
    e.run(toggleHeading(2));
    expect(e.state.doc.eq(story.doc(story.p("Title")).node)).toBe(true);
  });

  it("has no heading in a poem", () => {
    const poem = builders("poem");
    const e = new TestEditor(editorKitFor("poem"), poem.doc(poem.p("x<a>")));
    expect(e.run(toggleHeading(2))).toBe(false);
  });

  it("undoes and redoes typing", () => {
    const e = new TestEditor(editorKitFor("story"), story.doc(story.p("<a>")));
    e.type("words");
    expect(e.run(undo)).toBe(true);
    expect(e.state.doc.textContent).toBe("");
    e.run(redo);
    expect(e.state.doc.textContent).toBe("words");
  });
});
