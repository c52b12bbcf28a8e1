import type { Node as ProseNode } from "prosemirror-model";
import { EditorState, type Transaction } from "prosemirror-state";
import { describe, expect, it } from "vitest";

import type { ScansionLine } from "../../contract";
import { builders } from "../testing/docBuilder";
import { placeCells, type MeasuredTops } from "./cellTops";
import { docLines, gutterCells } from "./docLines";

const { doc, p } = builders("poem");

/// A sheet that lays each line out in rows of 20 px, a new row every 20 characters.
const ROW_PX = 20;
const ROW_CHARS = 20;
function laidOutTop(d: ProseNode, pos: number): number {
  let top = 0;
  let found = 0;
  d.forEach((block, at) => {
    if (at + block.nodeSize <= pos) top += Math.max(1, Math.ceil(block.textContent.length / ROW_CHARS)) * ROW_PX;
    else if (at < pos && found === 0) found = top;
  });
  return found;
}

const analysed = (text: string): ScansionLine => ({ index: 0, text, syllables: 3, words: [], pattern: "", meterHint: null, rhymeLetter: null, endWord: null });
const POEM = ["the moon", "rose over", "the harbour wall", "and lit", "the gulls", "asleep"];

/// Places the cells of `d` for an analysis of its own lines, recording which lines were measured.
function place(d: ProseNode, last: MeasuredTops | null) {
  const lines = docLines(d);
  const measuredLines: number[] = [];
  const result = placeCells(d, lines.length, gutterCells(lines, lines.map((line) => analysed(line.text))), last, (pos) => {
    measuredLines.push(lines.findIndex((line) => line.pos === pos) + 1);
    return laidOutTop(d, pos);
  });
  return { ...result, measuredLines };
}

describe("placeCells", () => {
  const start = EditorState.create({ doc: doc(...POEM.map((line) => p(line))).node });
  // The editor position at the end of line `n`.
  const endOf = (n: number) => docLines(start.doc)[n - 1]!.pos + POEM[n - 1]!.length;

  it.each([
    { name: "typing in the first line: it and the next line, found where it was", change: (tr: Transaction) => tr.insertText("s", endOf(1)), measured: [1, 2] },
    { name: "typing in a middle line: the lines above keep their tops", change: (tr: Transaction) => tr.insertText("!", endOf(3)), measured: [3, 4] },
    { name: "typing in the last line: that line alone", change: (tr: Transaction) => tr.insertText("!", endOf(6)), measured: [6] },
    { name: "a line grown to two rows: it and the next line, the rest moved as far", change: (tr: Transaction) => tr.insertText(" and wide and high", endOf(2)), measured: [2, 3] },
    { name: "a new line: the line split and the next line with a cell, the rest moved as far", change: (tr: Transaction) => tr.split(endOf(2)), measured: [2, 4] },
    { name: "a line gone: the line it joined and the next line, the rest moved as far", change: (tr: Transaction) => tr.delete(endOf(1), endOf(2)), measured: [1, 2] },
    { name: "the whole document replaced: every line", change: (tr: Transaction) => tr.replaceWith(0, tr.doc.content.size, doc(...POEM.map((line) => p(line))).node.content), measured: [1, 2, 3, 4, 5, 6] },
    { name: "nothing changed: nothing", change: (tr: Transaction) => tr, measured: [] },
  ])("$name, and the cells sit where a full measure puts them", ({ change, measured }) => {
    const first = place(start.doc, null);
    expect(first.measuredLines).toEqual([1, 2, 3, 4, 5, 6]);
    const after = change(start.tr).doc;
    const next = place(after, first.measured);
    expect(next.measuredLines).toEqual(measured);
    expect(next.cells).toEqual(place(after, null).cells);
  });

  it("measures again a line it could not measure before, and only that one", () => {
    const lines = docLines(start.doc);
    const cells = gutterCells(lines, POEM.map(analysed));
    const first = placeCells(start.doc, lines.length, cells, null, (pos) => (pos === lines[2]!.pos ? null : laidOutTop(start.doc, pos)));
    expect(first.cells[2]!.top).toBe(0);
    const asked: number[] = [];
    const next = placeCells(start.doc, lines.length, cells, first.measured, (pos) => (asked.push(pos), laidOutTop(start.doc, pos)));
    expect(asked).toEqual([lines[2]!.pos]);
    expect(next.cells).toEqual(place(start.doc, null).cells);
  });
});
