import { describe, expect, it } from "vitest";
import {
  bodyLimitFor,
  countWords,
  cutUtf16,
  firstLinePreview,
  isAtLimit,
  normaliseTitle,
  sceneBreaksAllowed,
  storedTitle,
  truncateTitle,
} from "./text";

const WAVE = "🌊"; // one character, two UTF-16 code units

describe("body limits", () => {
  it.each([
    ["poem", "available", 20_000, false],
    ["poem", "unknown", 20_000, false],
    ["poem", "absent", 20_000, false],
    ["story", "available", 60_000, true],
    ["story", "unknown", 60_000, true],
    ["story", "absent", 20_000, false],
  ] as const)("%s with books %s", (kind, books, limit, scenes) => {
    expect(bodyLimitFor(kind, books)).toBe(limit);
    expect(sceneBreaksAllowed(kind, books)).toBe(scenes);
  });

  it("an omitted capability counts as available", () => {
    expect(bodyLimitFor("story")).toBe(60_000);
    expect(sceneBreaksAllowed("story")).toBe(true);
  });

  it.each([
    ["abc", 3, true],
    ["abc", 4, false],
    [WAVE, 2, true],
  ])("isAtLimit(%j, %d)", (text, limit, at) => {
    expect(isAtLimit(text, limit)).toBe(at);
  });
});

describe("titles", () => {
  it.each([
    [null, "Untitled draft"],
    [undefined, "Untitled draft"],
    ["   ", "Untitled draft"],
    ["  Heron  ", "Heron"],
    ["\tHeron\n", "Heron"],
  ])("normaliseTitle(%j)", (title, expected) => {
    expect(normaliseTitle(title)).toBe(expected);
  });

  it.each([
    ["short", "a".repeat(200), "a".repeat(200)],
    ["long", `${"a".repeat(200)}b`, "a".repeat(200)],
    ["untrimmed", `  ${"a".repeat(199)}`, `  ${"a".repeat(198)}`],
    ["pair across the cut", `${"a".repeat(199)}${WAVE}`, "a".repeat(199)],
    ["pair before the cut", `${"a".repeat(198)}${WAVE}b`, `${"a".repeat(198)}${WAVE}`],
  ])("truncateTitle: %s", (_, title, expected) => {
    expect(truncateTitle(title)).toBe(expected);
  });

  it.each([
    ["white space left by the cut", ` ${"a".repeat(150)} ${" ".repeat(60)}x`, "a".repeat(150)],
    ["blank", "  ", "Untitled draft"],
  ])("storedTitle: %s", (_, title, expected) => {
    expect(storedTitle(title)).toBe(expected);
  });
});

describe("cutUtf16", () => {
  it.each([
    ["abc", 5, "abc"],
    ["abc", 0, ""],
    [`a${WAVE}`, 2, "a"],
    [`a${WAVE}`, 3, `a${WAVE}`],
    ["a\udc00b", 2, "a\udc00"],
  ])("cutUtf16(%j, %d)", (text, max, expected) => {
    expect(cutUtf16(text, max)).toBe(expected);
  });
});

describe("firstLinePreview", () => {
  it.each([
    ["first line of six, width 5", "abcdef", 5, "abcd…"],
    ["exactly the width", "abcde", 5, "abcde"],
    ["only blank lines", "\n  \n\t\n", 5, ""],
    ["first non-blank line, trimmed", "\n   Heron   \nRiver", 90, "Heron"],
    ["pair across the cut", `abc${WAVE}def`, 5, "abc…"],
  ])("%s", (_, text, width, expected) => {
    expect(firstLinePreview(text, width)).toBe(expected);
  });

  it("defaults to 90 units", () => {
    const preview = firstLinePreview("x".repeat(200));
    expect(preview).toHaveLength(90);
    expect(preview.endsWith("…")).toBe(true);
  });
});

describe("countWords", () => {
  it.each([
    ["  one  two\nthree  ", 3],
    ["", 0],
    [" \n\t ", 0],
    ["one", 1],
    ["don't stop-gap", 2],
  ])("%j has %d words", (text, n) => {
    expect(countWords(text)).toBe(n);
  });
});
