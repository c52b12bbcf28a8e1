/// Turning a document into plain text and back. Pure: no state, no input or output.

import type { DocJson, DocNode } from "./docJson";
import type { DocumentKind } from "./scalars";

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
  if (!isRecord(doc) || doc.type !== "doc" || !Array.isArray(doc.content)) return "";
  return doc.content.map((node) => nodeText(node, 0)).join("\n");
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
