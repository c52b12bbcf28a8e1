import { describe, expect, it } from "vitest";
import { DeskApiError } from "../../session/deskApiError";
import {
  arcRefusalSentence,
  citationText,
  eligibleLine,
  movementSentence,
  notEnoughLine,
  resultsLabel,
  shortDateLabel,
} from "./arcWords";
import { citation, eligibility, scored } from "./testing/arcRecords";

const US = { locale: "en-US", timeZone: "UTC" } as const;

describe("arcRefusalSentence", () => {
  const unclear =
    "That request didn't come back, so this desk can't say what happened. If a report was written it is in Your reports below.";

  it.each([
    [new DeskApiError("not_eligible"), "There aren't enough results on record yet for an arc. Run a few more pieces through the tools while you're signed in."],
    [new DeskApiError("rate_limited", { reason: "run_limit" }), "You've hit the run limit for now — try again a little later."],
    [new DeskApiError("rate_limited", { reason: "burst" }), "Give it a minute."],
    [new DeskApiError("rate_limited"), "Give it a minute."],
    [new DeskApiError("retry_later"), "Your results couldn't be prepared for an arc just now."],
    [new DeskApiError("unauthorized"), "Sign in to ask for your arc."],
    [new DeskApiError("not_found"), "That report isn't on this desk."],
    [new DeskApiError("invalid_request"), unclear],
    [new DeskApiError("timeout"), unclear],
    [new Error("boom"), unclear],
  ])("%s", (error, sentence) => {
    expect(arcRefusalSentence(error)).toBe(sentence);
  });
});

describe("shortDateLabel", () => {
  it.each([
    ["a calendar day stays that day in every zone", "2026-02-03", { locale: "en-US", timeZone: "Pacific/Kiritimati" }, "Feb 3, 2026"],
    ["a service time in the writer's zone", "2026-02-03T23:30:00Z", { locale: "en-US", timeZone: "Asia/Tokyo" }, "Feb 4, 2026"],
    ["an unreadable date", "last spring", US, ""],
    ["a day that does not exist", "2026-02-30", US, ""],
  ])("%s", (_name, text, format, label) => {
    expect(shortDateLabel(text, format)).toBe(label);
  });
});

describe("citationText", () => {
  it.each([
    ["date, title and tool", citation(), "Feb 3, 2026 · Heron · Poem rater"],
    ["an empty title", citation({ title: "" }), "Feb 3, 2026 · (untitled) · Poem rater"],
    ["an unreadable date keeps its text", citation({ date: "early March" }), "early March · Heron · Poem rater"],
    ["a piece no longer on file", citation({ onFile: false }), "Feb 3, 2026 · Heron · Poem rater · no longer on file"],
  ])("%s", (_name, cited, text) => {
    expect(citationText(cited, US)).toBe(text);
  });
});

describe("movementSentence", () => {
  const at = (score: number, date: string, tool: string, onFile = true) => scored(score, { date, tool, onFile });

  it.each([
    [
      "both ends from one tool",
      { dimension: "Imagery", from: at(6, "2026-01-02", "Poem rater"), to: at(7.5, "2026-03-04", "Poem rater") },
      "Imagery moved from 6 on Jan 2, 2026 to 7.5 on Mar 4, 2026, both from Poem rater.",
    ],
    [
      "two tools",
      { dimension: "Imagery", from: at(6, "2026-01-02", "Poem rater"), to: at(7, "2026-03-04", "Line check") },
      "Imagery moved from 6 on Jan 2, 2026 (Poem rater) to 7 on Mar 4, 2026 (Line check).",
    ],
    [
      "the from-end gone",
      { dimension: "Sound", from: at(3, "2026-01-02", "Poem rater", false), to: at(4, "2026-03-04", "Poem rater") },
      "Sound moved from 3 on Jan 2, 2026 to 4 on Mar 4, 2026, both from Poem rater. From is no longer on file.",
    ],
    [
      "the to-end gone",
      { dimension: "Sound", from: at(3, "2026-01-02", "Poem rater"), to: at(4, "2026-03-04", "Poem rater", false) },
      "Sound moved from 3 on Jan 2, 2026 to 4 on Mar 4, 2026, both from Poem rater. To is no longer on file.",
    ],
    [
      "both ends gone",
      { dimension: "Sound", from: at(3, "2026-01-02", "A", false), to: at(4, "2026-03-04", "B", false) },
      "Sound moved from 3 on Jan 2, 2026 (A) to 4 on Mar 4, 2026 (B). From and To are no longer on file.",
    ],
  ])("%s", (_name, movement, sentence) => {
    expect(movementSentence(movement, US)).toBe(sentence);
  });
});

describe("the ask panel's lines", () => {
  it("says what an arc needs and what is on record", () => {
    expect(notEnoughLine(eligibility({ eligible: false, pieces: 2, scoredPieces: 1 }))).toBe(
      "An arc needs 3 scored results, or 5 results of any kind, from pieces you ran in the last year while signed in. You have 1 scored and 2 in total so far.",
    );
  });

  it.each([
    ["a span", eligibility({ pieces: 9 }), "That is 9 results from pieces you ran between Feb 1, 2026 and Mar 1, 2026."],
    ["one result", eligibility({ pieces: 1 }), "That is 1 result from pieces you ran between Feb 1, 2026 and Mar 1, 2026."],
    ["no span start", eligibility({ spanStart: null }), "Ask anyway, or reload in a few minutes."],
    ["no span end", eligibility({ spanEnd: null }), "Ask anyway, or reload in a few minutes."],
  ])("eligible with %s", (_name, e, line) => {
    expect(eligibleLine(e, US)).toBe(line);
  });

  it("writes counts of results as plain integers", () => {
    expect([resultsLabel(1), resultsLabel(0), resultsLabel(12345)]).toEqual(["1 result", "0 results", "12345 results"]);
  });
});
