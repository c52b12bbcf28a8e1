/// The prosody behind the gutter, the analysis run and the rhyme lookup.

import { beforeAll, describe, expect, it } from "vitest";
import { CraftAnalysis } from "../src/contract";
import { loadDictionary, pronounce } from "../src/pronouncing";
import { rhymesOf } from "../src/rhymes";
import { scanPoem } from "../src/scansion";

beforeAll(loadDictionary);

describe("pronouncing", () => {
  it.each([
    ["evening", 2, "10", true],
    ["heron", 2, "10", true],
    ["Counsel", 2, "10", true],
    ["the", 1, "0", true],
    ["alone", 2, "01", true],
    ["ne’er", 1, "1", true],
    ["well-turned", 2, "11", true],
    ["constructor", 3, "010", true],
    ["toString", 2, "10", false],
    ["glimmerwold", 3, "100", false],
  ])("%s: %i syllables, stress %s, in the dictionary: %s", (word, syllables, stress, known) => {
    expect(pronounce(word)).toMatchObject({ syllables, stress, known });
  });

  it.each([
    ["stone", "alone", true],
    ["own", "alone", true],
    ["sea", "me", true],
    ["carried", "married", true],
    ["dusk", "husk", true],
    ["stone", "stove", false],
    ["evening", "morning", false],
    ["river", "counsel", false],
  ])("%s and %s rhyme: %s", (a, b, rhyme) => {
    const shared = pronounce(a).rhymes.some((r) => pronounce(b).rhymes.includes(r));
    expect(shared).toBe(rhyme);
  });
});

describe("scansion", () => {
  // The first lookup indexes the whole dictionary: seconds on a loaded machine.
  it("finds perfect rhymes apart from slant ones, never the word itself", { timeout: 120_000 }, () => {
    const { perfect, slant } = rhymesOf("stone");
    expect(perfect).toEqual(expect.arrayContaining(["bone", "tone", "throne", "known"]));
    expect(perfect).not.toContain("stone");
    expect(perfect).not.toContain("white");
    expect(slant.every((w) => !perfect.includes(w))).toBe(true);
  });

  it("gives every line an entry, blank ones too, and letters the rhymes with capitals across stanzas", () => {
    const body = "The river keeps its counsel,\nthe heron keeps its own;\n\n  between them stands the evening  \nlike a question made of stone.\n";
    const analysis = scanPoem(body, {});
    expect(analysis.lines.map((l) => [l.index, l.text, l.syllables, l.rhymeLetter, l.endWord])).toEqual([
      [0, "The river keeps its counsel,", 7, "A", "counsel"],
      [1, "the heron keeps its own;", 6, "B", "own"],
      [2, "", 0, null, null],
      [3, "between them stands the evening", 7, "C", "evening"],
      [4, "like a question made of stone.", 7, "B", "stone"],
      [5, "", 0, null, null],
    ]);
    expect(analysis.rhymeScheme).toBe("AB CB");
    expect(CraftAnalysis.safeParse({ analysis, formSlug: null, checks: null, overrides: {} }).success).toBe(true);
  });

  it("applies the writer's corrections by the word's lower-cased form", () => {
    const analysis = scanPoem("The Heron sleeps", { heron: { syllables: 3 }, sleeps: { syllables: 1, stress: "0" } });
    expect(analysis.lines[0]?.words).toEqual([
      { word: "The", syllables: 1, stress: "0", unknown: false, overridden: false },
      { word: "Heron", syllables: 3, stress: "000", unknown: false, overridden: true },
      { word: "sleeps", syllables: 1, stress: "0", unknown: false, overridden: true },
    ]);
    expect(analysis.lines[0]?.syllables).toBe(5);
  });

  it.each([
    ["The river keeps its counsel on the stone", "iambic pentameter"],
    ["Between the evening and the stone", "iambic tetrameter"],
    ["Evening rivers answer the stone", null],
    ["Rivers answer evening questions daily now", null],
    ["And then the stone was quiet", null],
  ])("reads %j as %s", (line, meter) => {
    expect(scanPoem(line, {}).lines[0]?.meterHint).toBe(meter);
  });
});
