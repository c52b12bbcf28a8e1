/// The document schema of each kind: which nodes and marks an open draft may hold, and how they
/// are read from and written as HTML. The names are the `DocJson` type names, so a ProseMirror
/// document and its stored form map one to one.

import { Schema, type MarkSpec, type NodeSpec, type DOMOutputSpec } from "prosemirror-model";

import { SCENE_BREAK_TEXT, type DocumentKind } from "../contract";

/// The heading levels a writer can choose; other stored levels are kept and shown as level 2.
export const HEADING_LEVELS = [2, 3] as const;

const paragraph: NodeSpec = {
  content: "inline*",
  group: "block",
  parseDOM: [{ tag: "p" }],
  toDOM: () => ["p", 0],
};

const heading: NodeSpec = {
  // No validation: a stored level outside 2 and 3 must survive the round trip unchanged.
  attrs: { level: { default: 2 } },
  content: "inline*",
  group: "block",
  defining: true,
  parseDOM: HEADING_LEVELS.map((level) => ({ tag: `h${level}`, attrs: { level } })),
  toDOM: (node) => [node.attrs.level === 3 ? "h3" : "h2", 0],
};

const sceneBreak: NodeSpec = {
  group: "block",
  atom: true,
  selectable: true,
  draggable: false,
  leafText: () => SCENE_BREAK_TEXT,
  parseDOM: [{ tag: "div[data-scene-break]" }],
  toDOM: (): DOMOutputSpec => [
    "div",
    {
      "data-scene-break": "",
      role: "separator",
      "aria-label": "Scene break",
      contenteditable: "false",
      class: "scene-break",
    },
    SCENE_BREAK_TEXT,
  ],
};

const hardBreak: NodeSpec = {
  inline: true,
  group: "inline",
  selectable: false,
  leafText: () => "\n",
  parseDOM: [{ tag: "br" }],
  toDOM: () => ["br"],
};

/// A font weight that reads as bold: the keywords, or a numeric weight of 500 and above.
const BOLD_WEIGHT = /^(bold(er)?|[5-9]\d{2,}|[1-9]\d{3,})$/;

const bold: MarkSpec = {
  parseDOM: [
    { tag: "strong" },
    // Some editors wrap normal text in <b style="font-weight: normal"> when copying.
    { tag: "b", getAttrs: (node) => (node as HTMLElement).style.fontWeight !== "normal" && null },
    { style: "font-weight=400", clearMark: (mark) => mark.type.name === "bold" },
    { style: "font-weight", getAttrs: (value) => BOLD_WEIGHT.test(value as string) && null },
  ],
  toDOM: () => ["strong", 0],
};

const italic: MarkSpec = {
  parseDOM: [
    { tag: "em" },
    { tag: "i", getAttrs: (node) => (node as HTMLElement).style.fontStyle !== "normal" && null },
    { style: "font-style=normal", clearMark: (mark) => mark.type.name === "italic" },
    { style: "font-style=italic" },
  ],
  toDOM: () => ["em", 0],
};

function buildSchema(kind: DocumentKind): Schema {
  const nodes: Record<string, NodeSpec> = {
    doc: { content: "block+" },
    paragraph,
    ...(kind === "story" ? { heading } : {}),
    sceneBreak,
    text: { group: "inline" },
    hardBreak,
  };
  // Bold ranks before italic, so a text node carrying both lists them in that order.
  return new Schema({ nodes, marks: { bold, italic } });
}

const cache = new Map<DocumentKind, Schema>();

/// The editor schema of a document kind. Built on first request and kept for the life of the
/// process, so every editor and every write check of a kind share one schema.
export function schemaForKind(kind: DocumentKind): Schema {
  let schema = cache.get(kind);
  if (schema === undefined) {
    schema = buildSchema(kind);
    cache.set(kind, schema);
  }
  return schema;
}
