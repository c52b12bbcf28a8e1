import { describe, expect, it, vi } from "vitest";

import { freezeJson } from "../contract";
import { entryPieces, jsonText, LONG_STRING_UNITS_KEPT } from "./entryText";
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
    ["a record with the frozen words of a long draft", localDoc({ contentJson: freezeJson({ type: "doc" as const, content: Array.from({ length: 400 }, (_, i) => longLine(i % 50)) }) })],
    ["a record with frozen words of other members and lines", localDoc({ contentJson: freezeJson({ type: "doc", attrs: { a: 1 }, content: ["text", 2, null, ...Array.from({ length: 100 }, (_, i) => longLine(i))], after: [1] } as never) })],
    ["a record with frozen words holding no list of lines", localDoc({ contentJson: freezeJson({ type: "doc", content: "not lines", text: "x".repeat(2_000) } as never) })],
    ["a record with frozen words of no lines", localDoc({ contentJson: freezeJson({ type: "doc" as const, content: [] }) })],
  ])("joins %s into exactly its JSON text", (_name, value) => {
    expect(jsonText(value)).toBe(JSON.stringify(value));
    if (value !== undefined) expect(entryPieces("entry-1", value).join("")).toBe(`"entry-1":${JSON.stringify(value)}`);
  });

  it("gives a draft's frozen words as the same runs of lines in its record and in its queued save, and a long body as a piece of its own", () => {
    const record = entryPieces("local-0001", localDoc({ contentJson: words, body }));
    const save = entryPieces("op-save-0001", saveOp({ payload: { type: "save", contentJson: words, title: "Tide" } }));
    const runs = save.filter((piece) => piece.length > 500);
    expect(runs.length).toBeGreaterThan(1);
    for (const run of runs) expect(record).toContain(run);
    expect(record).toContain(JSON.stringify(body));
    expect(record.every((piece) => piece.length > 0)).toBe(true);
  });

  it("keeps the texts of long strings only up to a bound on their length, not a number of them", () => {
    // Each sync of a long draft brings a new body; kept by number, thirty-two stale bodies of
    // a novel stayed in memory. A string and its text count both.
    const long = (letter: string) => letter.repeat(Math.ceil(LONG_STRING_UNITS_KEPT * 0.3));
    const [first, second] = [long("a"), long("b")];
    const written = vi.spyOn(JSON, "stringify");
    const madeOf = (value: string) => written.mock.calls.filter(([made]) => made === value).length;
    jsonText(first);
    jsonText(first);
    expect(madeOf(first)).toBe(1);
    jsonText(second);
    jsonText(first);
    expect(madeOf(first)).toBe(2);
  });
});
