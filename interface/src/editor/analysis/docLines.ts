/// The editor's visual lines and how the service's analysed lines are matched to them. Pure: the
/// desk page gives the editor's document and turns each matched position into a screen offset.

import type { Node as ProseNode } from "prosemirror-model";

import type { ScansionLine } from "../../contract";

/// One visual line of the editor document: a top-level block split at its hard breaks.
export type DocLine = {
  text: string;
  /// Index of the line's top-level block.
  block: number;
  /// Character offset of the line inside the block's text.
  offset: number;
  /// Editor position of the line's first character.
  pos: number;
};

/// A gutter cell placed on the sheet: `top` is the line's top from the sheet's inner top edge.
export type GutterCell = { line: number; analysis: ScansionLine; top: number };

/// A gutter cell while it is being matched, before the page has placed it on screen.
export type MatchedCell = { line: number; analysis: ScansionLine; pos: number };

/// The visual lines of an editor document. Hard breaks (and any other inline leaf) end a line; a
/// scene break or an empty paragraph is one line with empty text.
export function docLines(doc: ProseNode): DocLine[] {
  const lines: DocLine[] = [];
  doc.forEach((block, blockPos, index) => {
    // Every inline leaf is one position wide, so a newline in its place keeps text offsets equal
    // to position offsets inside the block.
    const text = block.isLeaf ? "" : block.textBetween(0, block.content.size, "", "\n");
    let offset = 0;
    for (const piece of text.split("\n")) {
      lines.push({ text: piece, block: index, offset, pos: blockPos + 1 + offset });
      offset += piece.length + 1;
    }
  });
  return lines;
}

/// Cells for the analysed lines that still match the editor line at the same index. A line
/// edited since the analysis, or shifted by an inserted line, gets no cell until the next one;
/// spaces added at either end of a line do not unmatch it.
export function gutterCells(lines: readonly DocLine[], analysed: readonly ScansionLine[]): MatchedCell[] {
  const cells: MatchedCell[] = [];
  analysed.forEach((analysis, r) => {
    if (analysis.text === "") return;
    const line = lines[r];
    if (line !== undefined && line.text.trim() === analysis.text) cells.push({ line: r + 1, analysis, pos: line.pos });
  });
  return cells;
}

/// Index of the line holding editor position `pos`: the last line starting at or before it.
export function lineAtPos(lines: readonly DocLine[], pos: number): number | null {
  if (lines.length === 0) return null;
  let found = 0;
  lines.forEach((line, index) => {
    if (line.pos <= pos) found = index;
  });
  return found;
}

/// How many visual lines each top-level block holds: one, and one more after each inline leaf.
/// Blocks never change and a change of the document keeps the blocks it did not touch, so each
/// is counted once.
const linesOfBlock = new WeakMap<ProseNode, number>();

function linesIn(block: ProseNode): number {
  let lines = linesOfBlock.get(block);
  if (lines === undefined) {
    let count = 1;
    block.descendants((node) => {
      if (node.isLeaf && !node.isText) count += 1;
    });
    lines = count;
    linesOfBlock.set(block, lines);
  }
  return lines;
}

/// `lineAtPos(docLines(doc), pos)`, without making the lines: it counts the lines of the blocks
/// before the caret's, each counted once for the life of the block, so a keystroke in a long
/// draft reads only the block it changed.
export function caretLineIndex(doc: ProseNode, pos: number): number | null {
  if (doc.childCount === 0) return null;
  let block: ProseNode | null = null;
  let start = 0;
  let found = 0;
  let before = 0;
  let blockPos = 0;
  for (let index = 0; index < doc.childCount && blockPos + 1 <= pos; index++) {
    block = doc.child(index);
    start = blockPos + 1;
    found = before;
    before += linesIn(block);
    blockPos += block.nodeSize;
  }
  if (block === null) return 0;
  // The caret's block: its later lines each start just after an inline leaf.
  block.descendants((node, at) => {
    if (node.isLeaf && !node.isText && start + at + 1 <= pos) found += 1;
    return start + at < pos;
  });
  return found;
}

export function totalSyllables(analysed: readonly ScansionLine[]): number {
  return analysed.reduce((sum, line) => sum + line.syllables, 0);
}
