import { describe, expect, it } from "vitest";
import { DeskApiError } from "../session/deskApiError";
import { goalRefusalOf, goalRefusalSentence } from "./goalRefusal";

describe("goalRefusalSentence", () => {
  it.each([
    ["unit", "Choose words, lines, stanzas or drafts."],
    ["cadence", "Choose a weekly goal or a deadline."],
    ["target", "Set a target between 1 and 10,000,000."],
    ["days_off", "Days off are weekdays 0–6."],
    ["all_days_off", "Leave at least one writing day in the week."],
    ["project_goal", "Goals cover the whole desk, not a single book."],
    ["end_date_missing", "A deadline goal needs an end date."],
    ["end_date_past", "That end date has already passed."],
    [null, "That goal doesn't look right."],
    ["bogus", "That goal doesn't look right."],
  ])("%s reads %s", (field, sentence) => expect(goalRefusalSentence(field)).toBe(sentence));
});

describe("goalRefusalOf", () => {
  it.each([
    ["a refusal naming a field", new DeskApiError("invalid_request", { status: 400, reason: "end_date_past" }), "end_date_past"],
    ["a refusal naming an unknown word", new DeskApiError("invalid_request", { status: 400, reason: "mood" }), null],
    ["a network failure", new DeskApiError("network"), null],
    ["something else thrown", new Error("target"), null],
  ])("%s gives %s", (_case, error, field) => expect(goalRefusalOf(error)).toBe(field));
});
