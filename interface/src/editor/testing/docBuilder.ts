/// Tagged-document fixtures: `doc(p("the <a>cat sat"))` builds an editor document and records
/// the position of every `<name>` tag, so tests read like the document they describe.

import type { Mark, Node as ProseNode, Schema } from "prosemirror-model";

import type { DocumentKind } from "../../contract";
import { schemaForKind } from "../schema";

type Tags = Record<string, number>;
/// Built inline or block content; tag offsets count from the start of the first node.
type Piece = { nodes: ProseNode[]; tags: Tags };
type Child = string | Piece;

/// A document with the positions of its tags.
export type TaggedDoc = { node: ProseNode; tag: Tags };

const TAG = /<(\w+)>/g;

function textPiece(schema: Schema, text: string, marks: readonly Mark[]): Piece {
  const tags: Tags = {};
  let plain = "";
  let last = 0;
  for (const found of text.matchAll(TAG)) {
    plain += text.slice(last, found.index);
    tags[found[1]!] = plain.length;
    last = found.index + found[0].length;
  }
  plain += text.slice(last);
  return { nodes: plain === "" ? [] : [schema.text(plain, marks)], tags };
}

function flatten(schema: Schema, children: readonly Child[], marks: readonly Mark[] = []): Piece {
  const nodes: ProseNode[] = [];
  const tags: Tags = {};
  let offset = 0;
  for (const child of children) {
    const piece = typeof child === "string" ? textPiece(schema, child, marks) : child;
    for (const [name, at] of Object.entries(piece.tags)) tags[name] = offset + at;
    for (const node of piece.nodes) {
      const marked = marks.length > 0 && node.isInline ? node.mark(marks.reduce((set, m) => m.addToSet(set), node.marks)) : node;
      nodes.push(marked);
      offset += node.nodeSize;
    }
  }
  return { nodes, tags };
}

function shift(tags: Tags, by: number): Tags {
  return Object.fromEntries(Object.entries(tags).map(([name, at]) => [name, at + by]));
}

/// Builders for the schema of `kind`.
export function builders(kind: DocumentKind) {
  const schema = schemaForKind(kind);
  const block =
    (name: string, attrs: Record<string, unknown> | null = null) =>
    (...children: Child[]): Piece => {
      const inner = flatten(schema, children);
      return { nodes: [schema.nodes[name]!.create(attrs, inner.nodes)], tags: shift(inner.tags, 1) };
    };
  const mark =
    (name: "bold" | "italic") =>
    (...children: Child[]): Piece =>
      flatten(schema, children, [schema.marks[name]!.create()]);
  return {
    schema,
    doc(...children: Child[]): TaggedDoc {
      const inner = flatten(schema, children);
      return { node: schema.nodes.doc!.create(null, inner.nodes), tag: inner.tags };
    },
    p: block("paragraph"),
    h: (level: number) => block("heading", { level }),
    br: (): Piece => ({ nodes: [schema.nodes.hardBreak!.create()], tags: {} }),
    sceneBreak: (): Piece => ({ nodes: [schema.nodes.sceneBreak!.create()], tags: {} }),
    strong: mark("bold"),
    em: mark("italic"),
  };
}
