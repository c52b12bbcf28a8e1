/// From an editor selection to the passage it covers and its visual line numbers. Pure.

import { DOC_TEXT_MAX_DEPTH, type DocJson } from "../../contract";

/// The selected text of the open draft with the 1-based visual lines of its two ends.
export type PassageSelection = { text: string; lineStart: number; lineEnd: number };

/// One end of a selection: the top-level block it lies in and the offset inside that block's text.
export type SelectionEnd = { block: number; offset: number };

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function inlineText(node: unknown, depth: number): string {
  // Documents come from storage and the service; a pathologically deep one must not exhaust
  // the stack, and no document the editor makes comes near the limit.
  if (depth > DOC_TEXT_MAX_DEPTH || !isRecord(node)) return "";
  if (node.type === "text") return typeof node.text === "string" ? node.text : "";
  if (node.type === "hardBreak") return "\n";
  if (!Array.isArray(node.content)) return "";
  return node.content.map((child) => inlineText(child, depth + 1)).join("");
}

/// The text of each top-level block, hard breaks as newlines; a scene break is empty.
export function docBlockTexts(doc: DocJson | null | undefined): string[] {
  if (!isRecord(doc) || !Array.isArray(doc.content)) return [];
  return doc.content.map((block) => inlineText(block, 0));
}

function newlines(text: string): number {
  let count = 0;
  for (const ch of text) if (ch === "\n") count++;
  return count;
}

function clampEnd(blocks: readonly string[], end: SelectionEnd): SelectionEnd {
  const block = Math.min(Math.max(0, Math.trunc(end.block)), blocks.length - 1);
  const length = blocks[block]?.length ?? 0;
  return { block, offset: Math.min(Math.max(0, Math.trunc(end.offset)), length) };
}

function lineOf(blocks: readonly string[], end: SelectionEnd): number {
  let line = 0;
  for (let i = 0; i < end.block; i++) line += newlines(blocks[i] ?? "") + 1;
  return line + newlines((blocks[end.block] ?? "").slice(0, end.offset)) + 1;
}

/// The passage between two selection ends, in either order, with the lines they fall on.
export function selectionLines(blocks: readonly string[], a: SelectionEnd, b: SelectionEnd): PassageSelection {
  if (blocks.length === 0) return { text: "", lineStart: 1, lineEnd: 1 };
  const [from, to] = [clampEnd(blocks, a), clampEnd(blocks, b)].sort(
    (x, y) => x.block - y.block || x.offset - y.offset,
  ) as [SelectionEnd, SelectionEnd];
  let text: string;
  if (from.block === to.block) {
    text = (blocks[from.block] ?? "").slice(from.offset, to.offset);
  } else {
    const pieces = [(blocks[from.block] ?? "").slice(from.offset)];
    for (let i = from.block + 1; i < to.block; i++) pieces.push(blocks[i] ?? "");
    pieces.push((blocks[to.block] ?? "").slice(0, to.offset));
    text = pieces.join("\n");
  }
  return { text, lineStart: lineOf(blocks, from), lineEnd: lineOf(blocks, to) };
}

/// "Line 4", or "Lines 4–7" for a range.
export function lineRangeLabel(a: number, b: number): string {
  return a === b ? `Line ${a}` : `Lines ${a}–${b}`;
}
