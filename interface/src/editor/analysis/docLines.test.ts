import { describe, expect, it, vi } from "vitest";

import type { ScansionLine } from "../../contract";
import { builders } from "../testing/docBuilder";
import { caretLineIndex, docLines, gutterCells, lineAtPos, totalSyllables } from "./docLines";

const { doc, p, br, sceneBreak } = builders("poem");

function analysed(text: string, syllables = 4): ScansionLine {
  return { index: 0, text, syllables, words: [], pattern: "", meterHint: null, rhymeLetter: null, endWord: null };
}

describe("docLines", () => {
  it("splits blocks at hard breaks and keeps each line's block, offset and position", () => {
    const d = doc(p("the moon", br(), "is high"), p(), sceneBreak(), p("o sea"));
    const lines = docLines(d.node);
    expect(lines).toEqual([
      { text: "the moon", block: 0, offset: 0, pos: 1 },
      { text: "is high", block: 0, offset: 9, pos: 10 },
      { text: "", block: 1, offset: 0, pos: 19 },
      { text: "", block: 2, offset: 0, pos: 21 },
      { text: "o sea", block: 3, offset: 0, pos: 22 },
    ]);
    // Each line's position is the editor position of its first character.
    expect(d.node.textBetween(lines[1]!.pos, lines[1]!.pos + 2)).toBe("is");
    expect(d.node.textBetween(lines[4]!.pos, lines[4]!.pos + 5)).toBe("o sea");
  });
});

describe("gutterCells", () => {
  const lines = docLines(doc(p("  the moon  "), p("is high"), p(), p("o sea")).node);

  it.each([
    { name: "matching lines get cells, spaces at the ends do not unmatch", texts: ["the moon", "is high", "", "o sea"], want: [1, 2, 4] },
    { name: "an edited line loses its cell", texts: ["the moon", "is low", "", "o sea"], want: [1, 4] },
    { name: "a line shifted by an inserted line loses its cell", texts: ["the moon", "", "is high", "o sea"], want: [1, 4] },
    { name: "analysed lines beyond the document get none", texts: ["the moon", "is high", "", "o sea", "more"], want: [1, 2, 4] },
    { name: "inner spaces must match exactly", texts: ["the  moon"], want: [] },
  ])("$name", ({ texts, want }) => {
    const cells = gutterCells(lines, texts.map((t) => analysed(t)));
    expect(cells.map((c) => c.line)).toEqual(want);
    for (const cell of cells) expect(cell.pos).toBe(lines[cell.line - 1]!.pos);
  });
});

describe("lineAtPos and totalSyllables", () => {
  const lines = docLines(doc(p("ab", br(), "cd"), p("ef")).node);

  it.each([
    { pos: 0, want: 0 },
    { pos: 1, want: 0 },
    { pos: 3, want: 0 },
    { pos: 4, want: 1 },
    { pos: 9, want: 2 },
    { pos: 99, want: 2 },
  ])("position $pos lies on line index $want", ({ pos, want }) => {
    expect(lineAtPos(lines, pos)).toBe(want);
  });

  it("has no line without lines, and sums syllables", () => {
    expect(lineAtPos([], 3)).toBeNull();
    expect(totalSyllables([analysed("a", 3), analysed("b", 8)])).toBe(11);
    expect(totalSyllables([])).toBe(0);
  });
});

describe("caretLineIndex", () => {
  it.each([
    ["lines with hard breaks, an empty line and a scene break", doc(p("the moon", br(), "is high"), p(), sceneBreak(), p("o sea"))],
    ["one empty line", doc(p())],
    ["two breaks in a row", doc(p("a", br(), br(), "b"), p("c"))],
  ])("finds the line at every position as the whole list of lines does: %s", (_name, d) => {
    const lines = docLines(d.node);
    for (let pos = 0; pos <= d.node.content.size; pos++) expect({ pos, line: caretLineIndex(d.node, pos) }).toEqual({ pos, line: lineAtPos(lines, pos) });
  });

  it("counts the lines of a block once, however many documents keep it", () => {
    const kept = doc(p("one", br(), "two"), p("three"));
    expect(caretLineIndex(kept.node, kept.node.content.size)).toBe(2);
    const block = kept.node.child(0);
    const reads = vi.spyOn(block, "descendants");
    const typedInto = kept.node.replace(kept.node.child(0).nodeSize, kept.node.content.size, doc(p("three!")).node.slice(0));
    expect(typedInto.child(0)).toBe(block);
    expect(caretLineIndex(typedInto, typedInto.content.size)).toBe(2);
    expect(reads).not.toHaveBeenCalled();
  });
});
