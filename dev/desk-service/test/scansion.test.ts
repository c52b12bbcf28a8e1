/// The rough prosody behind the gutter, the analysis run and the rhyme lookup.

import { describe, expect, it } from "vitest";
import { CraftAnalysis } from "../src/contract";
import { countSyllables, rhymeKey, rhymesOf, scanPoem } from "../src/scansion";

describe("scansion", () => {
  it.each([
    ["heron", 2],
    ["stone", 1],
    ["evening", 3],
    ["the", 1],
    ["counsel", 2],
  ])("%s has %i syllables", (word, syllables) => {
    expect(countSyllables(word)).toBe(syllables);
  });

  it.each([
    ["stone", "bone", true],
    ["kite", "white", true],
    ["own", "alone", false],
    ["carried", "married", true],
    ["sea", "me", false],
  ])("%s and %s share a rhyme key: %s", (a, b, same) => {
    expect(rhymeKey(a) === rhymeKey(b)).toBe(same);
  });

  it("finds perfect rhymes apart from slant ones, never the word itself", () => {
    const { perfect, slant } = rhymesOf("stone");
    expect(perfect).toEqual(expect.arrayContaining(["bone", "alone", "tone"]));
    expect(perfect).not.toContain("stone");
    expect(perfect).not.toContain("white");
    expect(slant.every((w) => !perfect.includes(w))).toBe(true);
  });

  it("scans each written line, letters its rhymes and applies the writer's corrections", () => {
    const analysis = scanPoem("The river keeps its stone\n\nthe heron keeps its bone", { heron: { syllables: 3 } });
    expect(analysis.lines.map((l) => [l.index, l.rhymeLetter, l.endWord])).toEqual([
      [0, "a", "stone"],
      [1, "a", "bone"],
    ]);
    expect(analysis.lines[1]?.words.find((w) => w.word === "heron")).toMatchObject({ syllables: 3, overridden: true });
    expect(CraftAnalysis.safeParse({ analysis, formSlug: null, checks: null, overrides: {} }).success).toBe(true);
  });
});
