import { describe, expect, it } from "vitest";
import type { RunList } from "../../contract";
import { changeText, raterRunFor, rubricDelta } from "./rubricDelta";

const AT = "2026-03-04T12:00:00Z";

describe("rubricDelta", () => {
  it("keeps the poem axes present in both, in order, then Overall", () => {
    const before = { overall: 6, scores: { imagery: 5, rhythm: 6, originality: 7, emotion: 6, craft: 6 } };
    const after = { overall: 7.3, scores: { craft: 8, imagery: 5, rhythm: 4, originality: 7, emotion: 6 } };
    const delta = rubricDelta(before, after)!;
    expect(delta.rows.map((r) => [r.label, r.change])).toEqual([
      ["Imagery", 0],
      ["Rhythm", -2],
      ["Originality", 0],
      ["Emotion", 0],
      ["Craft", 2],
    ]);
    expect(delta.overall).toEqual({ label: "Overall", before: 6, after: 7.3, change: 1.3 });
  });

  it("for story ratings only Originality and Emotion are shared axes; one side missing gives none", () => {
    const story = { overall: 5, scores: { prose: 5, character: 5, plot: 5, originality: 4, emotion: 6, dialogue: 5 } };
    expect(rubricDelta(story, story)!.rows.map((r) => r.label)).toEqual(["Originality", "Emotion"]);
    expect(rubricDelta(undefined, story)).toBeNull();
  });

  it.each([
    [0, "—"],
    [2, "+2"],
    [-1.5, "\u22121.5"],
  ])("change %d reads %s", (change, text) => {
    expect(changeText(change)).toBe(text);
  });

  it("finds the first rater run of a version that has a short id", () => {
    const run = (over: object) => ({ tool: "poem-rater", shortId: "abc123", permalinkPath: null, versionId: 1, versionNumber: 2, createdAt: AT, score: 6, issueCount: null, ...over });
    const runs = { runs: [run({ shortId: null }), run({ tool: "poem-checker", shortId: "chk123" }), run({ shortId: "rate42" }), run({ versionNumber: 3, shortId: "other1" })] } as RunList;
    expect(raterRunFor(runs, 2)).toBe("rate42");
    expect(raterRunFor(runs, 4)).toBeNull();
  });
});
