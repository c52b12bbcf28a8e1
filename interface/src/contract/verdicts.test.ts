import { describe, expect, it } from "vitest";
import type { z } from "zod";
import { replySamples } from "./samples";
import {
  isNotAPoemVerdict,
  PoemAnalysis,
  PoemRating,
  RunDetail,
  splitFixFirst,
  StoryRating,
  Verdict,
} from "./verdicts";

const valid = (schema: z.ZodType, value: unknown) => schema.safeParse(value).success;
const messages = (schema: z.ZodType, value: unknown) => schema.safeParse(value).error?.issues.map((i) => i.message) ?? [];

describe("verdict notes", () => {
  const rating = replySamples.PoemRating;

  it("a list takes bare strings and notes alike, reading both as notes", () => {
    const parsed = PoemRating.parse({ ...rating, suggestions: ["Bare", { note: "Full", excerpt: "x" }] });
    expect(parsed.suggestions).toEqual([
      { note: "Bare", excerpt: null },
      { note: "Full", excerpt: "x" },
    ]);
  });

  it.each([
    ["an empty bare string", [""], false],
    ["a note without excerpt", [{ note: "n" }], false],
    ["eleven entries", Array.from({ length: 11 }, () => "n"), false],
    ["ten entries", Array.from({ length: 10 }, () => "n"), true],
  ])("%s", (_, suggestions, ok) => {
    expect(valid(PoemRating, { ...rating, suggestions })).toBe(ok);
  });

  it("absent basics read as empty", () => {
    const { basics: _dropped, ...rest } = rating;
    expect(PoemRating.parse(rest).basics).toEqual([]);
  });
});

describe("story rating", () => {
  const rating = replySamples.StoryRating;

  it.each([
    ["one question", "Does she return?", []],
    ["no question mark", "She returns.", ["acrossChapters must be one question"]],
    ["empty", "", ["acrossChapters must be one question"]],
    ["300 characters", `${"q".repeat(299)}?`, []],
    ["301 characters", `${"q".repeat(300)}?`, ["acrossChapters must be one question"]],
  ])("acrossChapters: %s", (_, acrossChapters, expected) => {
    expect(messages(StoryRating, { ...rating, acrossChapters })).toEqual(expected);
  });

  it.each([
    ["an aim read", { aim: "a", verdict: "lands", notes: ["n"] }, true],
    ["an unavailable aim read", { aim: "a", unavailable: true }, true],
    ["an aim read with no notes", { aim: "a", verdict: "lands", notes: [] }, false],
    ["unavailable as false", { aim: "a", unavailable: false }, false],
  ])("%s", (_, aimRead, ok) => {
    expect(valid(StoryRating, { ...rating, aimRead })).toBe(ok);
  });
});

describe("analyses", () => {
  it.each([
    [2, false],
    [3, true],
    [8, true],
    [9, false],
  ])("a poem analysis with %d faq entries", (n, ok) => {
    const faq = Array.from({ length: n }, () => ({ q: "q", a: "a" }));
    expect(valid(PoemAnalysis, { ...replySamples.PoemAnalysis, faq })).toBe(ok);
  });
});

describe("verdicts by tool", () => {
  it("the tool names the record its verdict must pass", () => {
    const verdict = replySamples.Verdict;
    expect(valid(Verdict, verdict)).toBe(true);
    expect(valid(Verdict, { ...verdict, tool: "story-rater" })).toBe(false);
    expect(valid(Verdict, { ...verdict, tool: "passage-feedback" })).toBe(false);
  });

  it("a run detail needs its version and time", () => {
    const { versionId: _dropped, ...rest } = replySamples.RunDetail;
    expect(valid(RunDetail, rest)).toBe(false);
  });
});

describe("splitFixFirst", () => {
  const note = (n: string) => ({ note: n, excerpt: null });

  it.each([
    ["repeated at the head", ["A", "B"], ["A", "B", "C"], ["C"]],
    ["in another order", ["A", "B"], ["B", "A", "C"], ["B", "A", "C"]],
    ["no fix-first notes", undefined, ["A", "B"], ["A", "B"]],
    ["fewer suggestions than notes", ["A", "B"], ["A"], ["A"]],
  ])("story strings: %s", (_, fixFirst, suggestions, remaining) => {
    expect(splitFixFirst({ fixFirst, suggestions }).remaining).toEqual(remaining);
  });

  it("poem notes compare by their text alone", () => {
    const split = splitFixFirst({
      fixFirst: [note("A")],
      suggestions: [{ note: "A", excerpt: "elsewhere" }, note("B")],
    });
    expect(split).toEqual({ fixFirst: [note("A")], remaining: [note("B")] });
  });

  it.each([
    [0, true],
    [0.1, false],
    [7, false],
  ])("overall score %d declines: %s", (overallScore, declined) => {
    expect(isNotAPoemVerdict({ overallScore })).toBe(declined);
  });
});
