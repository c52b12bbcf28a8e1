import { describe, expect, it } from "vitest";
import { replySamples } from "./samples";
import {
  isWithinReviewBounds,
  REVIEW_TEXT_BOUNDS,
  reviewKindOf,
  reviewTextLength,
  RoutedToolKey,
  ToolKey,
  toolAvailability,
  toolRunRequestFor,
  ToolRunResult,
} from "./tools";
import { REVIEW_TOOL_KEYS } from "./verdicts";

describe("reviewTextLength", () => {
  it.each([
    ["", 0],
    ["abc", 3],
    ["a\r\nb", 3],
    ["a\n\rb", 4],
    ["a\r\r\nb", 4],
    ["\r\n\r\n", 2],
    ["a\rb", 3],
  ])("%j measures %d", (text, n) => {
    expect(reviewTextLength(text)).toBe(n);
  });

  it("a 20-character poem holding two CR LF pairs is under the rater's minimum", () => {
    const text = "abcdefgh\r\nijklmn\r\nop";
    expect(text).toHaveLength(20);
    expect(reviewTextLength(text)).toBe(18);
    expect(isWithinReviewBounds("poem-rater", text)).toBe(false);
  });

  it.each(REVIEW_TOOL_KEYS.flatMap((tool) => {
    const { min, max } = REVIEW_TEXT_BOUNDS[tool];
    return [
      [tool, min - 1, false],
      [tool, min, true],
      [tool, max, true],
      [tool, max + 1, false],
    ] as const;
  }))("%s with %d characters: %s", (tool, length, ok) => {
    expect(isWithinReviewBounds(tool, "x".repeat(length))).toBe(ok);
  });

  it("a 60,000-character story suits the rater and checker but not the analyzer", () => {
    const story = "x".repeat(60_000);
    expect(isWithinReviewBounds("story-rater", story)).toBe(true);
    expect(isWithinReviewBounds("story-checker", story)).toBe(true);
    expect(isWithinReviewBounds("story-analyzer", story)).toBe(false);
  });
});

describe("catalogue", () => {
  it.each([
    ["poem-rater", "poem", "available", "submit_review"],
    ["poem-rater", "story", "unsupported_kind", "submit_review"],
    ["story-analyzer", "poem", "unsupported_kind", "submit_review"],
    ["analyze", "story", "unsupported_kind", "craft"],
    ["analyze", "poem", "available", "craft"],
    ["passage-feedback", "story", "available", "passage_feedback"],
    ["read-aloud", "poem", "available", "read_aloud"],
    ["arc", "story", "available", "arc"],
  ] as const)("%s for a %s", (tool, kind, status, capability) => {
    expect(toolAvailability(tool, kind)).toEqual({ status, capability });
  });

  it.each(REVIEW_TOOL_KEYS.map((tool) => [tool, tool.startsWith("story") ? "story" : "poem"] as const))(
    "%s reads a %s",
    (tool, kind) => {
      expect(reviewKindOf(tool)).toBe(kind);
      expect(toolAvailability(tool, kind).status).toBe("available");
    },
  );
});

describe("tool route", () => {
  const request = { runId: "run-00000001", baseRev: 3 };

  it("arc is a tool key but not a key of the tool route", () => {
    expect(ToolKey.safeParse("arc").success).toBe(true);
    expect(RoutedToolKey.safeParse("arc").success).toBe(false);
    expect(toolRunRequestFor("arc").safeParse({ ...request, input: {} }).success).toBe(false);
  });

  it.each([
    ["poem-rater", {}, true],
    ["poem-rater", { confirmNotPoem: true }, true],
    ["story-rater", { premise: `  ${"p".repeat(500)}  ` }, true],
    ["story-rater", { premise: "p".repeat(501) }, false],
    ["poem-rater", { extra: 1 }, false],
    ["report", { reportKey: "echoes" }, true],
    ["report", { reportKey: "sonnet" }, false],
    ["report", {}, false],
    ["passage-feedback", { selectionText: "x".repeat(20) }, true],
    ["passage-feedback", { selectionText: "x".repeat(19) }, false],
    ["read-aloud", {}, true],
    ["read-aloud", { voice: "a" }, false],
    ["analyze", {}, true],
    ["no-such-tool", {}, false],
  ])("%s with input %j", (tool, input, ok) => {
    expect(toolRunRequestFor(tool).safeParse({ ...request, input }).success).toBe(ok);
  });

  it("the input comes out in its record's form", () => {
    const parsed = toolRunRequestFor("story-rater").parse({ ...request, input: { premise: "  leaving  " } });
    expect(parsed.input).toEqual({ premise: "leaving" });
  });

  it("an absent input reads as the empty object", () => {
    expect(toolRunRequestFor("analyze").parse(request).input).toEqual({});
  });

  it("the run request itself is strict", () => {
    expect(toolRunRequestFor("analyze").safeParse({ ...request, tool: "analyze" }).success).toBe(false);
  });

  it.each([
    [{ outcome: "ran", runId: "run-00000001", cached: true, result: { any: "thing" } }, true],
    [{ outcome: "ran", runId: "run-00000001", cached: true, result: null }, true],
    [{ outcome: "ran", runId: "run-00000001", cached: true }, false],
    [{ outcome: "ran", runId: "short", cached: true, result: {} }, false],
    [{ outcome: "stale", server: replySamples.ServerDocument }, true],
    [{ outcome: "stale" }, false],
    [{ outcome: "queued" }, false],
  ])("run reply %#", (reply, ok) => {
    expect(ToolRunResult.safeParse(reply).success).toBe(ok);
  });
});
