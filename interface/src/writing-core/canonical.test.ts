import { Node as PmNode, Schema } from "prosemirror-model";
import { describe, expect, it, vi } from "vitest";
import { freezeJson } from "../contract";
import { canonicalDocJson, isWritableDoc } from "./canonical";

describe("canonicalDocJson", () => {
  const bare = { type: "doc", content: [{ type: "paragraph" }] };
  it.each([
    ["empty attrs and content", { type: "doc", content: [{ type: "paragraph", attrs: {}, content: [] }] }],
    ["keys in another order", { content: [{ type: "paragraph" }], type: "doc" }],
  ])("treats %s as the same document", (_name, value) => {
    expect(canonicalDocJson(value)).toBe(canonicalDocJson(bare));
  });

  it("drops an empty marks list and keeps non-empty ones", () => {
    const text = (marks: unknown[]) => ({ type: "text", text: "a", marks });
    expect(canonicalDocJson(text([]))).toBe('{"text":"a","type":"text"}');
    expect(canonicalDocJson(text([{ type: "bold" }]))).toBe('{"marks":[{"type":"bold"}],"text":"a","type":"text"}');
  });

  it("keeps attrs that are null or a list, and keeps array order", () => {
    expect(canonicalDocJson({ attrs: null, b: [2, 1] })).toBe('{"attrs":null,"b":[2,1]}');
    expect(canonicalDocJson({ attrs: [] })).toBe('{"attrs":[]}');
  });
});

describe("isWritableDoc", () => {
  const schema = new Schema({
    nodes: {
      doc: { content: "block+" },
      paragraph: { group: "block", content: "inline*" },
      text: { group: "inline" },
    },
    marks: { bold: {} },
  });
  const schemaForKind = () => schema;

  it.each([
    ["a plain paragraph", { type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: "hi" }] }] }, true],
    ["an unknown node type", { type: "doc", content: [{ type: "figure" }] }, false],
    ["an unknown attribute the editor would drop", { type: "doc", content: [{ type: "paragraph", attrs: { x: 1 } }] }, false],
    ["not an object", "doc", false],
    ["an empty root the schema refuses", { type: "doc", content: [] }, false],
  ])("%s → %s", (_name, value, expected) => {
    expect(isWritableDoc(value, "poem", schemaForKind)).toBe(expected);
  });

  const deepFrozen = <T>(value: T): T => {
    if (typeof value === "object" && value !== null) {
      for (const member of Object.values(value)) deepFrozen(member);
      Object.freeze(value);
    }
    return value;
  };
  const plain = () => ({ type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: "hi" }] }] });
  it.each([
    { name: "a frozen document asked about twice is judged once", value: deepFrozen(plain()), kinds: ["poem", "poem"], judged: 1, verdict: true },
    { name: "a refused frozen document is refused again without a second judging", value: deepFrozen({ type: "doc", content: [{ type: "figure" }] }), kinds: ["poem", "poem"], judged: 1, verdict: false },
    { name: "a frozen document is judged again for another kind", value: deepFrozen(plain()), kinds: ["poem", "story"], judged: 2, verdict: true },
    { name: "a document that may still change is judged each time", value: plain(), kinds: ["poem", "poem"], judged: 2, verdict: true },
  ] as const)("$name", ({ value, kinds, judged, verdict }) => {
    let asked = 0;
    const counting = () => {
      asked += 1;
      return schema;
    };
    for (const kind of kinds) expect(isWritableDoc(value, kind, counting)).toBe(verdict);
    expect(asked).toBe(judged);
  });

  describe("a document over frozen lines", () => {
    const lined = new Schema({
      nodes: {
        doc: { content: "block+" },
        paragraph: { group: "block", content: "inline*" },
        heading: { content: "inline*" },
        figure: { group: "block", attrs: { src: {} } },
        text: { group: "inline" },
      },
    });
    const forKind = () => lined;
    const line = (text: string) => freezeJson({ type: "paragraph", content: [{ type: "text", text }] });
    const docOf = (...lines: unknown[]) => freezeJson({ type: "doc", content: lines });
    const shared = [line("one"), line("two"), line("three")];
    /// The editor nodes built while judging `value`.
    const built = (value: unknown) => {
      const spy = vi.spyOn(PmNode, "fromJSON");
      try {
        const verdict = isWritableDoc(value, "poem", forKind);
        return { verdict, nodes: spy.mock.calls.map(([, json]) => (json as { type: string }).type) };
      } finally {
        spy.mockRestore();
      }
    };

    it("judges only the lines it has not judged before", () => {
      expect(built(docOf(...shared)).verdict).toBe(true);
      expect(built(docOf(shared[0], line("two, typed on"), shared[2]))).toEqual({ verdict: true, nodes: ["paragraph", "text"] });
      expect(built(docOf(shared[2], shared[0]))).toEqual({ verdict: true, nodes: [] });
    });

    it.each<[string, () => unknown]>([
      ["a line the editor cannot hold", () => docOf(shared[0], freezeJson({ type: "figure" }))],
      ["a line with a member the editor would drop", () => docOf(shared[0], freezeJson({ type: "paragraph", extra: 1 }))],
      ["lines the root cannot hold, each fine alone", () => docOf(shared[0], freezeJson({ type: "heading", content: [{ type: "text", text: "h" }] }))],
      ["no lines at all", () => docOf()],
      ["a root member the editor would drop", () => freezeJson({ type: "doc", content: [shared[0]], extra: true })],
    ])("refuses %s, as it refuses the same document unfrozen", (_name, make) => {
      const value = make();
      expect(isWritableDoc(value, "poem", forKind)).toBe(false);
      expect(isWritableDoc(structuredClone(value), "poem", forKind)).toBe(false);
    });
  });
});
