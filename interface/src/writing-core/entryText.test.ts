import { describe, expect, it } from "vitest";

import { freezeJson } from "../contract";
import { entryPieces, jsonText } from "./entryText";
import { localDoc, saveOp } from "./testing/fixtures";

const longLine = (i: number) => freezeJson({ type: "paragraph", content: [{ type: "text", text: `line ${i} "quoted" \\ and ünïcode, `.repeat(8) }] });
const words = freezeJson({ type: "doc" as const, content: Array.from({ length: 40 }, (_, i) => longLine(i)) });
const body = "the body, long enough to be a piece of its own. ".repeat(40);

describe("entry and value texts", () => {
  it.each<[string, unknown]>([
    ["a record with frozen words and a long body", localDoc({ contentJson: words, body })],
    ["a record with words that may still change", localDoc({ contentJson: structuredClone(words), body })],
    ["a queued save of frozen words", saveOp({ payload: { type: "save", contentJson: words, title: "Tide" } })],
    ["a record with members JSON leaves out", { ...localDoc(), gone: undefined, call: () => 1, last: undefined }],
    ["a record of nothing but left-out members", { gone: undefined }],
    ["an empty record", {}],
    ["a date and an object writing itself", { at: new Date(0), own: { toJSON: () => "mine" }, deep: { at: new Date(1) } }],
    ["a conflict holding words at several depths", localDoc({ conflict: { server: { contentJson: words }, mine: { contentJson: words, title: "x" } } as never })],
    ["a list", [1, "two", { three: 3 }]],
    ["a long text", body],
    ["text", "short"],
    ["nothing JSON can write", undefined],
  ])("joins %s into exactly its JSON text", (_name, value) => {
    expect(jsonText(value)).toBe(JSON.stringify(value));
    if (value !== undefined) expect(entryPieces("entry-1", value).join("")).toBe(`"entry-1":${JSON.stringify(value)}`);
  });

  it("gives a draft's frozen words as one piece of the same text in its record and in its queued save, and a long body as its own", () => {
    const record = entryPieces("local-0001", localDoc({ contentJson: words, body }));
    const save = entryPieces("op-save-0001", saveOp({ payload: { type: "save", contentJson: words, title: "Tide" } }));
    const wordsText = JSON.stringify(words);
    expect(record).toContain(wordsText);
    expect(record).toContain(JSON.stringify(body));
    expect(save).toContain(wordsText);
    expect(record.every((piece) => piece.length > 0)).toBe(true);
  });
});
