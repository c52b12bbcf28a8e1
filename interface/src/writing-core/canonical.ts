/// Canonical JSON of a document, and the check that the editor can write a document without
/// losing any of it. Pure.

import { Fragment, Node as PmNode, type Schema } from "prosemirror-model";

import { isFrozenJson } from "../contract";

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function canonicalise(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(canonicalise);
  if (!isPlainObject(value)) return value;
  const out: Record<string, unknown> = {};
  const keys = Object.keys(value).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  for (const key of keys) {
    const member = value[key];
    // Empty content, marks and attrs are how the editor and hand-written JSON differ for the
    // same document; dropping them lets both compare equal.
    if ((key === "content" || key === "marks") && Array.isArray(member) && member.length === 0) continue;
    if (key === "attrs" && isPlainObject(member) && Object.keys(member).length === 0) continue;
    out[key] = canonicalise(member);
  }
  return out;
}

/// The JSON text of a value with empty `content`/`marks`/`attrs` dropped and object keys sorted.
export function canonicalDocJson(value: unknown): string {
  return JSON.stringify(canonicalise(value)) ?? "null";
}

export type SchemaForKind = (kind: "poem" | "story") => Schema;

/// Verdicts on frozen documents, by the schemas they were judged with. A frozen document is one
/// the library stored, frozen through: it cannot change, so neither can its verdict, and a long
/// draft's words are asked about on every commit and every stored change.
const verdicts = new WeakMap<SchemaForKind, WeakMap<object, Partial<Record<"poem" | "story", boolean>>>>();

/// Whether the editor of this kind reproduces the document exactly: built through the kind's
/// schema and serialised back, it must be canonically the same JSON.
export function isWritableDoc(value: unknown, kind: "poem" | "story", schemaForKind: SchemaForKind): boolean {
  if (!isPlainObject(value)) return false;
  if (!Object.isFrozen(value)) return judge(value, kind, schemaForKind);
  let bySchema = verdicts.get(schemaForKind);
  if (bySchema === undefined) {
    bySchema = new WeakMap();
    verdicts.set(schemaForKind, bySchema);
  }
  let known = bySchema.get(value);
  if (known === undefined) {
    known = {};
    bySchema.set(value, known);
  }
  known[kind] ??= judge(value, kind, schemaForKind);
  return known[kind];
}

function judge(value: Record<string, unknown>, kind: "poem" | "story", schemaForKind: SchemaForKind): boolean {
  const schema = schemaForKind(kind);
  const byLines = judgeByLines(value, schema);
  if (byLines !== undefined) return byLines;
  let rebuilt: unknown;
  try {
    const node = PmNode.fromJSON(schema, value);
    node.check();
    rebuilt = node.toJSON();
  } catch {
    // Any refusal by the schema means this editor would lose or alter part of the document.
    return false;
  }
  return canonicalDocJson(rebuilt) === canonicalDocJson(value);
}

/// Each frozen line's editor node by schema, or null for a line the schema refuses or would
/// alter. The editor hands on the same frozen lines from one commit to the next, so a long
/// draft's new words are judged by the lines they changed.
const lineNodes = new WeakMap<Schema, WeakMap<object, PmNode | null>>();

function lineNode(line: unknown, schema: Schema): PmNode | null {
  if (!isFrozenJson(line)) return buildLine(line, schema);
  let bySchema = lineNodes.get(schema);
  if (bySchema === undefined) {
    bySchema = new WeakMap();
    lineNodes.set(schema, bySchema);
  }
  let node = bySchema.get(line as object);
  if (node === undefined) {
    node = buildLine(line, schema);
    bySchema.set(line as object, node);
  }
  return node;
}

function buildLine(line: unknown, schema: Schema): PmNode | null {
  try {
    const node = PmNode.fromJSON(schema, line);
    node.check();
    return canonicalDocJson(node.toJSON()) === canonicalDocJson(line) ? node : null;
  } catch {
    return null;
  }
}

/// The verdict on a root that holds nothing but its lines, line by line: every line as the
/// editor would rebuild it, and the lines together as the root may hold them. Undefined for
/// any other document, which is judged whole.
function judgeByLines(value: Record<string, unknown>, schema: Schema): boolean | undefined {
  const top = schema.topNodeType;
  if (value.type !== top.name || Object.keys(top.spec.attrs ?? {}).length > 0) return undefined;
  for (const key of Object.keys(value)) if (key !== "type" && key !== "content") return undefined;
  const lines = value.content ?? [];
  if (!Array.isArray(lines)) return undefined;
  const nodes: PmNode[] = [];
  for (const line of lines) {
    const node = lineNode(line, schema);
    if (node === null) return false;
    nodes.push(node);
  }
  return top.validContent(Fragment.from(nodes));
}
