import { describe, expect, it } from "vitest";
import { checkGoalForm, initialGoalFormValues, toggleDayOff, type GoalFormValues } from "./goalFormModel";
import { goal, TODAY } from "./testing/snapshots";

const DEFAULTS = initialGoalFormValues(null);

describe("initialGoalFormValues", () => {
  it("starts a new goal at 500 words by a date, with no days off", () => {
    expect(DEFAULTS).toEqual({ unit: "words", cadence: "deadline", target: "500", endDate: "", daysOff: [] });
  });

  it("starts from the current goal", () => {
    const values = initialGoalFormValues(goal({ unit: "lines", cadence: "weekly", target: 70, endDate: null, daysOff: [6, 0] }));
    expect(values).toEqual({ unit: "lines", cadence: "weekly", target: "70", endDate: "", daysOff: [0, 6] });
  });
});

describe("toggleDayOff", () => {
  it.each([
    ["adds a day in order", [1, 5], 3, { daysOff: [1, 3, 5] }],
    ["removes a day", [1, 3, 5], 3, { daysOff: [1, 5] }],
    ["removes from six", [0, 1, 2, 3, 4, 5], 0, { daysOff: [1, 2, 3, 4, 5] }],
    ["refuses a seventh", [0, 1, 2, 3, 4, 5], 6, { refusal: "all_days_off" }],
  ])("%s", (_case, days, day, result) => expect(toggleDayOff(days, day)).toEqual(result));
});

describe("checkGoalForm", () => {
  const form = (patch: Partial<GoalFormValues>): GoalFormValues => ({ ...DEFAULTS, endDate: "2026-04-01", ...patch });

  it.each([
    ["0", "target"],
    ["1.5", "target"],
    ["10000001", "target"],
    ["", "target"],
    ["-3", "target"],
    ["1e3", "target"],
  ])("a target of %j is refused for %s", (target, refusal) => expect(checkGoalForm(form({ target }), TODAY)).toEqual({ refusal }));

  it("checks the target first, then the date's presence, then its age", () => {
    expect(checkGoalForm(form({ target: "0", endDate: "" }), TODAY)).toEqual({ refusal: "target" });
    expect(checkGoalForm(form({ endDate: "" }), TODAY)).toEqual({ refusal: "end_date_missing" });
    expect(checkGoalForm(form({ endDate: "2026-03-03" }), TODAY)).toEqual({ refusal: "end_date_past" });
  });

  it("sends a deadline goal with its end date; today itself is allowed", () => {
    expect(checkGoalForm(form({ target: " 10000000 ", endDate: TODAY, daysOff: [0, 6] }), TODAY)).toEqual({
      input: { unit: "words", cadence: "deadline", target: 10_000_000, daysOff: [0, 6], endDate: TODAY },
    });
  });

  it("a weekly goal sends no end date, even one typed before switching shape", () => {
    const checked = checkGoalForm(form({ cadence: "weekly", unit: "stanzas", target: "1", endDate: "2020-01-01" }), TODAY);
    expect(checked).toEqual({ input: { unit: "stanzas", cadence: "weekly", target: 1, daysOff: [] } });
    expect("input" in checked && "endDate" in checked.input).toBe(false);
  });
});
