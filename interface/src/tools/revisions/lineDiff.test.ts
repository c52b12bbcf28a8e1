import { describe, expect, it } from "vitest";
import { diffCounts, lineDiff, type DiffLine } from "./lineDiff";

const marks = (lines: DiffLine[]) => lines.map((line) => `${line.kind === "same" ? " " : line.kind === "removed" ? "-" : "+"}${line.text}`);

describe("lineDiff", () => {
  it("aligns a changed middle between a common head and tail", () => {
    const before = "the tide\ncomes in\nslowly\nat dusk";
    const after = "the tide\ncomes in fast\nslowly\nand grey\nat dusk";
    expect(marks(lineDiff(before, after))).toEqual([" the tide", "-comes in", "+comes in fast", " slowly", "+and grey", " at dusk"]);
  });

  it("treats curly and straight quotes and trailing white space as the same, keeping the old text", () => {
    const lines = lineDiff("it\u2019s \u201Cnight\u201D  \r\nthe moon\u02BCs", "it's \"night\"\nthe moon's");
    expect(lines).toEqual([
      { kind: "same", text: "it\u2019s \u201Cnight\u201D  " },
      { kind: "same", text: "the moon\u02BCs" },
    ]);
    expect(diffCounts(lines)).toEqual({ revised: 0, preserved: 2 });
  });

  it("splits on CRLF and lone CR alike", () => {
    expect(marks(lineDiff("a\rb\r\nc", "a\nb\nc"))).toEqual([" a", " b", " c"]);
  });

  it("gives up aligning above the cell budget: 1,001 × 1,000 shows removed then revised; 1,000 × 1,000 aligns", () => {
    // Odd lines inside the middle are shared; the middle's first and last lines differ, so the
    // whole middle takes part in the table.
    const middle = (word: string, n: number) => Array.from({ length: n }, (_, i) => (i % 2 === 1 && i < 999 ? `keep${i}` : `${word}${i}`));
    const text = (word: string, n: number) => ["head", ...middle(word, n), "tail"].join("\n");
    const after = text("new", 1_000);

    const over = lineDiff(text("old", 1_001), after);
    const kinds = over.map((l) => l.kind);
    expect(kinds.slice(1, 1_002).every((k) => k === "removed")).toBe(true);
    expect(kinds.slice(1_002, 2_002).every((k) => k === "added")).toBe(true);
    expect(diffCounts(over)).toEqual({ revised: 2_001, preserved: 2 });

    expect(diffCounts(lineDiff(text("old", 1_000), after))).toEqual({ revised: 1_002, preserved: 501 });
  });

  it("counts a wholly new text as removed then revised", () => {
    expect(marks(lineDiff("old", "new\n"))).toEqual(["-old", "+new", "+"]);
  });
});
