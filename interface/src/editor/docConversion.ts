/// Moving a document between its stored form (`DocJson`) and the editor's node tree.

import type { Node as ProseNode, Schema } from "prosemirror-model";

import type { DocJson } from "../contract";

/// The editor document for a stored body, or null when the body cannot be held by `schema`
/// (a node or mark the kind lacks, content in the wrong place, an empty text node). Building
/// reports every such fault by throwing; the caller only needs to know that it failed, so the
/// reason is folded into null here and nowhere else.
export function docFromJson(schema: Schema, json: unknown): ProseNode | null {
  try {
    const node = schema.nodeFromJSON(json);
    if (node.type !== schema.topNodeType) return null;
    node.check();
    return node;
  } catch (error) {
    if (error instanceof RangeError || error instanceof TypeError) return null;
    throw error;
  }
}

/// The stored form of an editor document.
export function docToJson(doc: ProseNode): DocJson {
  return doc.toJSON() as DocJson;
}
