/// Moving a document between its stored form (`DocJson`) and the editor's node tree.

import type { Node as ProseNode, Schema } from "prosemirror-model";

import { freezeJson, type DocJson } from "../contract";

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

/// The stored form of each top-level node made so far. Editor nodes never change, and a change
/// of the document keeps every node it did not touch, so a line is converted once, not on every
/// keystroke anywhere in a long draft.
const lineJson = new WeakMap<ProseNode, unknown>();

/// The stored form of each editor document made so far: asked again for a document the writer
/// has not changed since, the same object, which the library then stores as it is.
const docJson = new WeakMap<ProseNode, DocJson>();

function lineToJson(line: ProseNode): unknown {
  let json = lineJson.get(line);
  if (json === undefined) {
    // Frozen, because the same object goes into the stored form of every later document that
    // keeps this line.
    json = freezeJson(line.toJSON());
    lineJson.set(line, json);
  }
  return json;
}

/// The stored form of an editor document: equal to the node's own `toJSON`, frozen JSON data
/// through, with each top-level node's part made once for that node and shared by every
/// document that keeps it.
export function docToJson(doc: ProseNode): DocJson {
  const made = docJson.get(doc);
  if (made !== undefined) return made;
  const json: Record<string, unknown> = { type: doc.type.name };
  if (Object.keys(doc.attrs).length > 0) json.attrs = doc.attrs;
  if (doc.childCount > 0) {
    const content: unknown[] = [];
    doc.forEach((line) => content.push(lineToJson(line)));
    json.content = content;
  }
  const frozen = freezeJson(json) as DocJson;
  docJson.set(doc, frozen);
  return frozen;
}
