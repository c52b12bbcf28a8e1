import { describe, expect, it } from "vitest";

import { canonicalJson } from "./testing/canonical";
import { docToText, jsonEqual, type DocJson } from "../contract";
import { countDocCharacters } from "./characterCount";
import { docFromJson, docToJson } from "./docConversion";
import { schemaForKind } from "./schema";
import { builders } from "./testing/docBuilder";

describe("schemaForKind", () => {
  it("builds each kind once and hands out the same schema after", () => {
    expect(schemaForKind("poem")).toBe(schemaForKind("poem"));
    expect(schemaForKind("story")).not.toBe(schemaForKind("poem"));
  });

  it.each([
    ["poem", ["doc", "paragraph", "sceneBreak", "text", "hardBreak"]],
    ["story", ["doc", "paragraph", "heading", "sceneBreak", "text", "hardBreak"]],
  ] as const)("a %s holds exactly its nodes, and bold and italic", (kind, nodes) => {
    const schema = schemaForKind(kind);
    expect(Object.keys(schema.nodes).sort()).toEqual([...nodes].sort());
    expect(Object.keys(schema.marks)).toEqual(["bold", "italic"]);
  });

  it("makes the scene break an atom that selects as a node and never drags", () => {
    const type = schemaForKind("poem").nodes.sceneBreak!;
    expect(type.isAtom && type.isBlock && type.isLeaf).toBe(true);
    expect(type.spec.selectable).toBe(true);
    expect(type.spec.draggable).toBe(false);
  });
});

describe("round trip of a stored body through the editor", () => {
  const text = (t: string, marks?: string[]) => ({ type: "text", text: t, ...(marks ? { marks: marks.map((type) => ({ type })) } : {}) });
  const para = (...content: unknown[]) => (content.length ? { type: "paragraph", content } : { type: "paragraph" });
  const root = (...content: unknown[]): DocJson => ({ type: "doc", content });

  it.each([
    ["story", "plain lines and an empty one", root(para(text("one")), para(), para(text("two")))],
    ["poem", "bold and italic together", root(para(text("a"), text("b", ["bold", "italic"]), text("c", ["italic"])))],
    ["poem", "a hard break inside a line", root(para(text("ab"), { type: "hardBreak" }, text("cd")))],
    ["poem", "a stored scene break", root(para(text("x")), { type: "sceneBreak" })],
    ["story", "headings of both levels", root({ type: "heading", attrs: { level: 2 }, content: [text("I")] }, { type: "heading", attrs: { level: 3 }, content: [text("i")] })],
    ["story", "a heading of another level, kept as stored", root({ type: "heading", attrs: { level: 5 }, content: [text("V")] })],
  ] as const)("a %s with %s comes back unchanged", (kind, _name, json) => {
    const node = docFromJson(schemaForKind(kind), json);
    expect(node).not.toBeNull();
    expect(jsonEqual(docToJson(node!), json)).toBe(true);
  });

  it.each([
    ["an unknown key on a node", root({ type: "paragraph", id: "n1", content: [text("x")] })],
    ["an unknown attribute", root({ type: "paragraph", attrs: { align: "center" }, content: [text("x")] })],
    ["an unknown key on a mark", root(para({ type: "text", text: "x", marks: [{ type: "bold", by: "me" }] }))],
    ["an unknown key on the root", { ...root(para(text("x"))), attrs: { lang: "en" } }],
  ])("a body with %s never comes back silently equal, so the write check can refuse it", (_name, json) => {
    const node = docFromJson(schemaForKind("story"), json);
    expect(node).not.toBeNull();
    expect(canonicalJson(docToJson(node!))).not.toEqual(canonicalJson(json));
  });

  it.each([
    ["poem", "a heading", root({ type: "heading", attrs: { level: 2 }, content: [text("I")] })],
    ["story", "a node type no kind has", root({ type: "bulletList", content: [] })],
    ["story", "a mark no kind has", root(para({ type: "text", text: "x", marks: [{ type: "link" }] }))],
    ["story", "an empty text node", root(para(text("")))],
    ["story", "text straight in the root", root(text("x"))],
    ["story", "an empty root", root()],
    ["story", "a root that is a paragraph", para(text("x"))],
    ["story", "null", null],
  ] as const)("a %s body holding %s cannot be built", (kind, _name, json) => {
    expect(docFromJson(schemaForKind(kind), json)).toBeNull();
  });
});

describe("countDocCharacters", () => {
  const { doc, p, br, sceneBreak, strong } = builders("story");
  it.each([
    ["an empty document", doc(p()), 0],
    ["two empty paragraphs", doc(p(), p()), 1],
    ["ab, a hard break and cd", doc(p("ab", br(), "cd")), 5],
    ["a scene break between empty paragraphs", doc(p(), sceneBreak(), p()), 7],
    ["marked text across blocks", doc(p("the ", strong("cat")), p("sat")), 11],
    ["surrogate pairs as two units each", doc(p("🌙🌙")), 4],
  ])("%s counts %i, the length of its plain text", (_name, built, count) => {
    expect(countDocCharacters(built.node)).toBe(count);
    expect(docToText(docToJson(built.node)).length).toBe(count);
  });
});
