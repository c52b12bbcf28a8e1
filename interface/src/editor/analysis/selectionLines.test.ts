import { describe, expect, it } from "vitest";

import type { DocJson } from "../../contract";
import { docBlockTexts, lineRangeLabel, selectionLines } from "./selectionLines";

const text = (t: string) => ({ type: "text", text: t });
const br = { type: "hardBreak" };

function nested(depth: number): unknown {
  let node: unknown = text("deep");
  for (let i = 0; i < depth; i++) node = { type: "paragraph", content: [node] };
  return node;
}

describe("docBlockTexts", () => {
  it("reads each top-level block with hard breaks as newlines and scene breaks as empty", () => {
    const doc = {
      type: "doc",
      content: [
        { type: "paragraph", content: [text("ab"), br, text("cd")] },
        { type: "sceneBreak" },
        { type: "paragraph" },
        { type: "heading", attrs: { level: 2 }, content: [{ ...text("ef"), marks: [{ type: "bold" }] }] },
      ],
    } as DocJson;
    expect(docBlockTexts(doc)).toEqual(["ab\ncd", "", "", "ef"]);
  });

  it("gives no blocks without a document or content, and nothing for nodes beyond 64 levels", () => {
    expect(docBlockTexts(null)).toEqual([]);
    expect(docBlockTexts({ type: "doc" } as DocJson)).toEqual([]);
    const doc = { type: "doc", content: [nested(64), nested(66)] } as DocJson;
    expect(docBlockTexts(doc)).toEqual(["deep", ""]);
  });
});

describe("selectionLines", () => {
  const blocks = ["first line", "second", "ab\ncd\nef", "last"];
  const at = (block: number, offset: number) => ({ block, offset });

  it.each([
    { name: "inside one block", a: at(0, 6), b: at(0, 10), want: { text: "line", lineStart: 1, lineEnd: 1 } },
    {
      name: "from the middle of one paragraph to the start of the one after next",
      a: at(0, 6),
      b: at(2, 0),
      want: { text: "line\nsecond\n", lineStart: 1, lineEnd: 3 },
    },
    { name: "backwards", a: at(1, 6), b: at(0, 6), want: { text: "line\nsecond", lineStart: 1, lineEnd: 2 } },
    { name: "right after a hard break", a: at(2, 3), b: at(2, 5), want: { text: "cd", lineStart: 4, lineEnd: 4 } },
    { name: "across hard breaks into the next block", a: at(2, 4), b: at(3, 2), want: { text: "d\nef\nla", lineStart: 4, lineEnd: 6 } },
    { name: "ends clamped to the document", a: at(-3, -1), b: at(9, 99), want: { text: "first line\nsecond\nab\ncd\nef\nlast", lineStart: 1, lineEnd: 6 } },
  ])("$name", ({ a, b, want }) => {
    expect(selectionLines(blocks, a, b)).toEqual(want);
  });

  it("gives lines 1 and 1 without blocks", () => {
    expect(selectionLines([], at(2, 3), at(4, 5))).toEqual({ text: "", lineStart: 1, lineEnd: 1 });
  });
});

describe("lineRangeLabel", () => {
  it("names one line or a range with an en dash", () => {
    expect(lineRangeLabel(4, 4)).toBe("Line 4");
    expect(lineRangeLabel(4, 7)).toBe("Lines 4–7");
  });
});
