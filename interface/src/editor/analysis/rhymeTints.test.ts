import { describe, expect, it } from "vitest";

import { builders } from "../testing/docBuilder";
import type { RhymeTintSpan } from "../rhymeTint";
import { docLines } from "./docLines";
import { createTintDispatcher, rhymeFamily, rhymeTintSpans, tintSignature } from "./rhymeTints";

describe("rhymeFamily", () => {
  it.each([
    ["A", "a"],
    ["H", "a"],
    ["O", "a"],
    ["V", "a"],
    ["B", "b"],
    ["W", "b"],
    ["G", "g"],
    ["Z", "e"],
    ["a", null],
    ["AB", null],
    ["", null],
    ["1", null],
    [null, null],
  ])("%s has family %s", (letter, family) => {
    expect(rhymeFamily(letter)).toBe(family);
  });
});

describe("rhymeTintSpans", () => {
  const { doc, p, br } = builders("poem");
  const lines = docLines(doc(p("O moon!", br(), "so soon,"), p("..."), p("the tide")).node);
  const cell = (line: number, rhymeLetter: string | null) => ({ line, analysis: { rhymeLetter } });
  const shown = { gutterShows: true, rhymeColours: true, form: "full", lines } as const;

  it("tints the last word of each rhyming line in its family", () => {
    const spans = rhymeTintSpans({ ...shown, cells: [cell(1, "A"), cell(2, "H"), cell(4, "B")] });
    expect(spans).toEqual([
      { from: 3, to: 7, family: "a" },
      { from: 12, to: 16, family: "a" },
      { from: 28, to: 32, family: "b" },
    ]);
  });

  it("skips lines without a family, without a last word, or beyond the document", () => {
    const spans = rhymeTintSpans({ ...shown, cells: [cell(1, null), cell(1, "x"), cell(3, "C"), cell(9, "A")] });
    expect(spans).toEqual([]);
  });

  it.each([
    { name: "while the gutter hides", change: { gutterShows: false } },
    { name: "with rhyme colours off", change: { rhymeColours: false } },
    { name: "in a lane with room for counts only", change: { form: "minimal" } },
  ] as const)("draws nothing $name", ({ change }) => {
    expect(rhymeTintSpans({ ...shown, ...change, cells: [cell(1, "A")] })).toEqual([]);
    expect(rhymeTintSpans({ ...shown, form: "reduced", cells: [cell(1, "A")] })).toHaveLength(1);
  });
});

describe("createTintDispatcher", () => {
  it("hands spans over only when their signature changes, and clears once", () => {
    const applied: string[] = [];
    const tints = createTintDispatcher((spans) => applied.push(tintSignature(spans)));
    const one: RhymeTintSpan[] = [{ from: 3, to: 7, family: "a" }];
    tints.update([]);
    tints.update(one);
    tints.update([{ ...one[0]! }]);
    tints.update([...one, { from: 12, to: 16, family: "b" }]);
    tints.update([]);
    tints.update([]);
    expect(applied).toEqual(["3-7-a", "3-7-a|12-16-b", ""]);
  });
});
