import { describe, expect, it } from "vitest";
import { DocJson, type DocNode } from "./docJson";
import { countDocWords, docToText, textToDoc } from "./docText";
import { countWords } from "./text";

const text = (t: string): DocNode => ({ type: "text", text: t });
const p = (...content: DocNode[]): DocNode => (content.length === 0 ? { type: "paragraph" } : { type: "paragraph", content });
const doc = (...content: unknown[]) => ({ type: "doc", content });
const hardBreak: DocNode = { type: "hardBreak" };
const sceneBreak: DocNode = { type: "sceneBreak" };

/// A text node wrapped in `depth` levels of nesting below a top-level node.
function nested(depth: number, leaf: DocNode): DocNode {
  let node = leaf;
  for (let i = 0; i < depth; i += 1) node = { type: "blockquote", content: [node] };
  return node;
}

describe("docToText", () => {
  it.each([
    ["null", null, ""],
    ["absent", undefined, ""],
    ["a list", [p(text("x"))], ""],
    ["a paragraph as root", { type: "paragraph", content: [text("x")] }, ""],
    ["a doc without content", { type: "doc" }, ""],
    ["a string", "doc", ""],
    ["three paragraphs with an empty one", doc(p(text("one")), p(), p(text("two"))), "one\n\ntwo"],
    ["a hard break", doc(p(text("a"), hardBreak, text("b"))), "a\nb"],
    ["a scene break in the root", doc(p(text("a")), sceneBreak, p(text("b"))), "a\n* * *\nb"],
    ["a scene break inside a paragraph", doc(p(text("a"), sceneBreak, text("b"))), "a* * *b"],
    ["marks and attributes ignored", doc({ type: "heading", attrs: { level: 2 }, content: [{ ...text("T"), marks: [{ type: "bold" }] }] }), "T"],
    ["unknown node types read through", doc({ type: "aside", content: [p(text("x"))] }), "x"],
    ["bad entries read as nothing", doc(null, 3, p(text("x")), { type: "text", text: 5 }), "\n\nx\n"],
  ])("%s", (_, value, expected) => {
    expect(docToText(value)).toBe(expected);
  });

  it.each([
    [63, "deep"],
    [64, "deep"],
    [65, ""],
  ])("a text node %d levels below a top-level node reads %j", (depth, expected) => {
    // The top-level node sits at depth 0, so the leaf of `nested(depth - 1, …)` under it is at `depth`.
    expect(docToText(doc({ type: "blockquote", content: [nested(depth - 1, text("deep"))] }))).toBe(expected);
  });

  it("survives nesting far beyond the limit", () => {
    expect(docToText(doc(nested(100_000, text("x"))))).toBe("");
  });
});

describe("countDocWords", () => {
  it.each([
    ["no document", null],
    ["an empty paragraph", doc(p())],
    ["words over lines, blank lines and spaces", doc(p(text("  one two ")), p(), p(text("three\tfour")))],
    ["a hard break between two words", doc(p(text("a"), hardBreak, text("b")))],
    ["a scene break", doc(p(text("a")), sceneBreak)],
  ])("counts the words of the document's text: %s", (_, value) => {
    expect(countDocWords(value)).toBe(countWords(docToText(value)));
  });

  it("reads a frozen line once, however many documents hold it and whatever is asked of it", () => {
    let reads = 0;
    const line = Object.freeze({ type: "paragraph", content: Object.freeze([Object.freeze(text("two words"))]) });
    const watched = new Proxy(line, {
      get(target, key, receiver) {
        reads += 1;
        return Reflect.get(target, key, receiver) as unknown;
      },
    });
    const typedInto = doc(watched, p(text("one")));
    const later = doc(watched, p(text("one more")));
    expect(docToText(typedInto)).toBe("two words\none");
    const firstReading = reads;
    expect([countDocWords(typedInto), docToText(later), countDocWords(later)]).toEqual([3, "two words\none more", 4]);
    expect(reads).toBe(firstReading);
  });
});

describe("textToDoc", () => {
  it.each([
    ["poem", "word\n* * *", doc(p(text("word")), p(text("* * *")))],
    ["story", "word\n* * *", doc(p(text("word")), sceneBreak)],
    [undefined, "word\n* * *", doc(p(text("word")), p(text("* * *")))],
    ["story", "", doc(p())],
    ["story", " * * *", doc(p(text(" * * *")))],
    ["poem", "a\r\nb", doc(p(text("a\r")), p(text("b")))],
  ] as const)("%s: %j", (kind, input, expected) => {
    expect(textToDoc(input, kind)).toEqual(expected);
  });

  it("always makes a valid document root", () => {
    expect(DocJson.safeParse(textToDoc("a\n\nb")).success).toBe(true);
  });
});

describe("round trip", () => {
  it.each(["", "one line", "a\n\nb\n", "\n\n", "verse\n* * *\nprose", "  spaced  \n\ttabbed", "emoji 🌊 line"])(
    "%j comes back unchanged for both kinds",
    (input) => {
      expect(docToText(textToDoc(input, "poem"))).toBe(input);
      expect(docToText(textToDoc(input, "story"))).toBe(input);
    },
  );
});
