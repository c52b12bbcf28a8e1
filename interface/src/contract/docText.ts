/// Turning a document into plain text and back, and counting its words. Pure: no input or
/// output, and no state but what frozen lines were read as.

import type { DocJson, DocNode } from "./docJson";
import type { DocumentKind } from "./scalars";
import { countWords } from "./text";

/// The text a scene break reads as, on its own line.
export const SCENE_BREAK_TEXT = "* * *";

/// Nodes deeper than this contribute nothing, so a hostile or corrupt document cannot exhaust
/// the stack; no document the editor makes comes near it.
export const DOC_TEXT_MAX_DEPTH = 64;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function nodeText(node: unknown, depth: number): string {
  if (depth > DOC_TEXT_MAX_DEPTH || !isRecord(node)) return "";
  switch (node.type) {
    case "hardBreak":
      return "\n";
    case "sceneBreak":
      return SCENE_BREAK_TEXT;
    case "text":
      return typeof node.text === "string" ? node.text : "";
  }
  const content = node.content;
  if (!Array.isArray(content)) return "";
  let text = "";
  for (const child of content) text += nodeText(child, depth + 1);
  return text;
}

/// The plain text of a document: one line per top-level node, hard breaks as line feeds, scene
/// breaks as "* * *". Anything that is not a document reads as the empty text.
export function docToText(doc: unknown): string {
  return linesOf(doc).map(lineText).join("\n");
}

/// The number of words of `docToText(doc)`, counted line by line: no word runs from one line
/// into the next.
export function countDocWords(doc: unknown): number {
  let words = 0;
  for (const line of linesOf(doc)) words += lineWords(line);
  return words;
}

function linesOf(doc: unknown): readonly unknown[] {
  return isRecord(doc) && doc.type === "doc" && Array.isArray(doc.content) ? doc.content : [];
}

/// What each frozen top-level node was read as. A frozen line cannot change, and the editor and
/// the library hand on the same frozen lines from one version of a draft to the next, so a
/// keystroke reads only the line it changed rather than the whole of a long draft.
const readLines = new WeakMap<object, { text: string; words?: number }>();

function readLine(line: unknown): { text: string; words?: number } | null {
  if (!isRecord(line) || !Object.isFrozen(line)) return null;
  let read = readLines.get(line);
  if (read === undefined) {
    read = { text: nodeText(line, 0) };
    readLines.set(line, read);
  }
  return read;
}

function lineText(line: unknown): string {
  return readLine(line)?.text ?? nodeText(line, 0);
}

function lineWords(line: unknown): number {
  const read = readLine(line);
  if (read === null) return countWords(nodeText(line, 0));
  read.words ??= countWords(read.text);
  return read.words;
}

/// A document holding `text`, one paragraph per line. For a story a line that is exactly
/// "* * *" becomes a scene break, so `docToText` gives the text back unchanged.
export function textToDoc(text: string, kind?: DocumentKind): DocJson {
  const content: DocNode[] = text.split("\n").map((line) => {
    if (kind === "story" && line === SCENE_BREAK_TEXT) return { type: "sceneBreak" };
    if (line === "") return { type: "paragraph" };
    return { type: "paragraph", content: [{ type: "text", text: line }] };
  });
  return { type: "doc", content };
}
