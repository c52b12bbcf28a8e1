import { describe, expect, it } from "vitest";
import { textReportSamples } from "./samples";
import { TEXT_REPORT_KEYS, textReportAvailability, TextReportResult } from "./textReports";

describe("TextReportResult", () => {
  it.each(Object.entries(textReportSamples))("%s keeps its own shape", (_, sample) => {
    expect(TextReportResult.parse(sample)).toEqual(sample);
  });

  it("a reply never passes as another report whose fields it also carries", () => {
    // An echoes reply that also carries every field of a rhythm report stays an echoes report.
    const both = { ...textReportSamples.rhythm, ...textReportSamples.echoes };
    expect(TextReportResult.parse(both)).toEqual(textReportSamples.echoes);
    // A pacing reply labelled as echoes passes as neither.
    expect(TextReportResult.safeParse({ ...textReportSamples.pacing, report: "echoes" }).success).toBe(false);
  });

  it.each([
    ["a model-read report that could not be made", { report: "benchmark", ok: false, error: "empty", note: "" }],
    ["an unknown error word", { ...textReportSamples.unmade, error: "busy" }],
    ["a made report flagged not ok", { ...textReportSamples.echoes, ok: false }],
    ["an unknown report", { ...textReportSamples.echoes, report: "sonnet" }],
  ])("refuses %s", (_, value) => {
    expect(TextReportResult.safeParse(value).success).toBe(false);
  });
});

describe("textReportAvailability", () => {
  const table = {
    echoes: ["available", "available"],
    rhythm: ["available", "available"],
    pacing: ["available", "available"],
    "meter-wobble": ["available", "unsupported_kind"],
    "dialogue-tags": ["unsupported_kind", "available"],
    "cliched-rhymes": ["available", "unsupported_kind"],
    "abstract-concrete": ["available", "unsupported_kind"],
    benchmark: ["available", "unsupported_kind"],
  } as const;

  it.each(TEXT_REPORT_KEYS.map((key) => [key, ...table[key]] as const))("%s: poem %s, story %s", (key, poem, story) => {
    expect(textReportAvailability(key, "poem")).toBe(poem);
    expect(textReportAvailability(key, "story")).toBe(story);
  });
});
