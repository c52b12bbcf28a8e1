/// The character count of an editor document and the limit rule built on it. Pure: reads no
/// editor or engine state (it remembers only what each line counted).

import type { Node as ProseNode } from "prosemirror-model";

import { SCENE_BREAK_TEXT } from "../contract";

function nodeCount(node: ProseNode): number {
  if (node.isText) return node.text?.length ?? 0;
  switch (node.type.name) {
    case "sceneBreak":
      return SCENE_BREAK_TEXT.length;
    case "hardBreak":
      return 1;
  }
  let count = 0;
  node.forEach((child) => {
    count += nodeCount(child);
  });
  return count;
}

/// The length, in UTF-16 code units, of the plain text of `doc`: one line feed between top-level
/// blocks, none inside them. Equals the length of `docToText` of the stored form, so the editor
/// and the status line agree on every document the schema can hold.
export function countDocCharacters(doc: ProseNode): number {
  let count = Math.max(0, doc.childCount - 1);
  doc.forEach((child) => {
    count += lineCount(child);
  });
  return count;
}

/// Each top-level node's count. Nodes never change and a change of the document keeps the nodes
/// it did not touch, so the limit, asked on every keystroke, counts only the line typed into.
const lineCounts = new WeakMap<ProseNode, number>();

function lineCount(line: ProseNode): number {
  let count = lineCounts.get(line);
  if (count === undefined) {
    count = nodeCount(line);
    lineCounts.set(line, count);
  }
  return count;
}

/// Whether a change from a document of `before` characters to one of `after` characters may
/// apply. A document already over the limit may shrink or change in place but never grow, so a
/// writer is never trapped in a draft stored over the limit.
export function limitAllows(before: number, after: number, limit: number | null | undefined): boolean {
  if (!limit) return true;
  return after <= limit || after <= before;
}
