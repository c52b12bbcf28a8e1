import { Fragment, Slice } from "prosemirror-model";
import { TextSelection } from "prosemirror-state";
import { describe, expect, it, vi } from "vitest";

import { docToText, textToDoc } from "../contract";
import { docToJson } from "./docConversion";
import { countDocCharacters, limitAllows } from "./characterCount";
import { replaceDocTransaction } from "./editorTransactions";
import { editorKitFor } from "./editorKit";
import { builders } from "./testing/docBuilder";
import { TestEditor } from "./testing/testEditor";

describe("limitAllows", () => {
  it.each([
    ["no limit", 10, 99, 0, true],
    ["at the limit", 10, 20, 20, true],
    ["one past the limit", 20, 21, 20, false],
    ["over the limit and shrinking", 30, 29, 20, true],
    ["over the limit and keeping its length", 30, 30, 20, true],
    ["over the limit and growing", 30, 31, 20, false],
  ])("%s", (_name, before, after, limit, allowed) => {
    expect(limitAllows(before, after, limit)).toBe(allowed);
  });
});

describe("countDocCharacters", () => {
  const { doc, p, br } = builders("poem");

  it("equals the length of the document's text, and counts a line once however many documents keep it", () => {
    const kept = doc(p("the moon", br(), "is high"), p(), p("o sea"));
    expect(countDocCharacters(kept.node)).toBe(docToText(docToJson(kept.node)).length);
    const line = kept.node.child(0);
    const reads = vi.spyOn(line, "forEach");
    const last = kept.node.child(2);
    const typedInto = kept.node.replace(kept.node.content.size - last.nodeSize, kept.node.content.size, doc(p("o seas")).node.slice(0));
    expect(typedInto.child(0)).toBe(line);
    expect(countDocCharacters(typedInto)).toBe(docToText(docToJson(typedInto)).length);
    expect(reads).not.toHaveBeenCalled();
  });
});

describe("the character limit of an editor", () => {
  const { doc, p } = builders("poem");
  const poemOf = (length: number) => new TestEditor(editorKitFor("poem"), doc(p("x".repeat(length - 1) + "<a>y")));
  const atEnd = (editor: TestEditor) =>
    editor.dispatch(editor.state.tr.setSelection(TextSelection.atEnd(editor.state.doc)));

  it("lets a poem at 19,999 characters take one more and refuses the next", () => {
    const editor = poemOf(19_999);
    atEnd(editor);
    editor.type("a");
    expect(countDocCharacters(editor.state.doc)).toBe(20_000);
    editor.type("b");
    expect(countDocCharacters(editor.state.doc)).toBe(20_000);
    expect(editor.offered.at(-1)?.applied).toBe(false);
  });

  it("lets a poem stored over the limit shrink and change in place, but never grow", () => {
    const editor = poemOf(20_400);
    const { from } = editor.state.selection;
    editor.dispatch(editor.state.tr.delete(from - 1, from));
    expect(countDocCharacters(editor.state.doc)).toBe(20_399);
    editor.dispatch(editor.state.tr.insertText("z", 3, 4));
    expect(countDocCharacters(editor.state.doc)).toBe(20_399);
    expect(editor.state.doc.textContent.charAt(2)).toBe("z");
    editor.type("q");
    expect(countDocCharacters(editor.state.doc)).toBe(20_399);
  });

  it("refuses a paste that would cross the limit whole, without cutting it to fit", () => {
    const editor = poemOf(19_990);
    atEnd(editor);
    const schema = editor.state.schema;
    editor.paste(new Slice(Fragment.from(schema.text("twenty characters!!!")), 0, 0));
    expect(countDocCharacters(editor.state.doc)).toBe(19_990);
  });

  it("lets words seeded from the store past the limit, so the screen never keeps stale words", () => {
    const editor = poemOf(10);
    const stored = textToDoc("y".repeat(20_400));
    editor.dispatch(replaceDocTransaction(editor.state, stored)!);
    expect(countDocCharacters(editor.state.doc)).toBe(20_400);
    editor.type("z");
    expect(countDocCharacters(editor.state.doc)).toBe(20_400);
  });

  it.each([
    ["poem", "available", 20_000],
    ["story", "available", 60_000],
    ["story", "unknown", 60_000],
    ["story", "absent", 20_000],
    ["poem", "absent", 20_000],
  ] as const)("a %s with books %s is limited to %i", (kind, books, limit) => {
    expect(editorKitFor(kind, books).characterLimit).toBe(limit);
    const b = builders(kind);
    const editor = new TestEditor(editorKitFor(kind, books), b.doc(b.p("x".repeat(limit - 1) + "<a>")));
    editor.type("ab");
    expect(countDocCharacters(editor.state.doc)).toBe(limit);
  });
});
