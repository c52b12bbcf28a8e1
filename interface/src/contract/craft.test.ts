import { describe, expect, it } from "vitest";
import { abbreviateMeter, DeviceSlug, ScansionWord, SetScansionRequest, SyllableOverrides } from "./craft";

describe("ScansionWord", () => {
  it.each([
    ["'twas", "'twas"],
    ["\u2019tis", "\u2019tis"],
    ["mother-in-law", "mother-in-law"],
    ["  heron  ", "heron"],
    ["naïve", "naïve"],
    ["Москва", "Москва"],
    ["o'er", "o'er"],
    ["a".repeat(50), "a".repeat(50)],
  ])("%j passes as %j", (input, word) => {
    expect(ScansionWord.parse(input)).toBe(word);
  });

  it.each(["a".repeat(51), "-dash", "r2d2", "", "   ", "''twas", "two words", "'"])("%j fails", (input) => {
    expect(ScansionWord.safeParse(input).success).toBe(false);
  });

  it("a correction may be removed with null but not set to 31", () => {
    expect(SetScansionRequest.safeParse({ word: "heron", syllables: null }).success).toBe(true);
    expect(SetScansionRequest.safeParse({ word: "heron", syllables: 31 }).success).toBe(false);
  });
});

describe("SyllableOverrides", () => {
  it.each([
    [{ heron: { syllables: 2 } }, true],
    [{ heron: { syllables: 2, stress: "10" } }, true],
    [{ heron: { syllables: 2, stress: "13" } }, false],
    [{ heron: { syllables: 2 }, river: { syllables: 2, extra: true } }, false],
    [{ "": { syllables: 1 } }, false],
    [{ heron: { syllables: 0 } }, false],
  ])("%j", (value, ok) => {
    expect(SyllableOverrides.safeParse(value).success).toBe(ok);
  });
});

describe("DeviceSlug", () => {
  it.each([
    ["internal-rhyme", true],
    ["a1", true],
    ["Internal", false],
    ["double--hyphen", false],
    ["-lead", false],
    ["trail-", false],
    ["", false],
    ["a".repeat(80), true],
    ["a".repeat(81), false],
  ])("%j → %s", (slug, ok) => {
    expect(DeviceSlug.safeParse(slug).success).toBe(ok);
  });
});

describe("abbreviateMeter", () => {
  it.each([
    ["iambic pentameter", "ia·5"],
    ["iambic tetrameter", "ia·4"],
    ["iambic trimeter", "ia·3"],
    ["trochaic tetrameter", "tr·4"],
    ["anapestic tetrameter", "an·4"],
    ["anapestic trimeter", "an·3"],
    ["common meter", "c.m."],
    ["Iambic pentameter", "Iambic pentameter"],
    ["dactylic hexameter", "dactylic hexameter"],
    ["toString", "toString"],
  ])("%j → %j", (name, label) => {
    expect(abbreviateMeter(name)).toBe(label);
  });
});
