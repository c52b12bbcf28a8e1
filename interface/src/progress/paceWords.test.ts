import { describe, expect, it } from "vitest";
import { goalPercent, paceSentence, paceState, todayShare } from "./paceWords";
import { dailyTarget, goal, NO_COUNTS, snapshot, TODAY } from "./testing/snapshots";

describe("goalPercent", () => {
  it.each([
    [1_500, 1_000, 100],
    [1, 3, 33],
    [2, 3, 67],
    [0, 1_000, 0],
    [500, 1_000, 50],
    [5, 0, 0],
    [5, -4, 0],
    [5, Number.NaN, 0],
    [5, Number.POSITIVE_INFINITY, 0],
  ])("%d of %d is %d", (progress, target, percent) => expect(goalPercent(progress, target)).toBe(percent));
});

describe("paceState", () => {
  it.each([
    ["no goal", snapshot({ dailyTarget: dailyTarget() }), null],
    ["no daily target", snapshot({ goal: goal() }), null],
    ["nothing remaining", snapshot({ goal: goal(), dailyTarget: dailyTarget({ remaining: 0, eligibleDays: 0 }) }), "done"],
    ["no days left", snapshot({ goal: goal(), dailyTarget: dailyTarget({ eligibleDays: 0 }) }), "windowClosed"],
    ["on track", snapshot({ goal: goal(), dailyTarget: dailyTarget({ onTrack: true }) }), "onPace"],
    ["behind", snapshot({ goal: goal(), dailyTarget: dailyTarget({ onTrack: false }) }), "catchUp"],
  ] as const)("%s gives %s", (_case, snap, state) => expect(paceState(snap)).toBe(state));
});

describe("todayShare", () => {
  it.each([
    ["done", "Nothing owed"],
    ["windowClosed", "—"],
    ["onPace", "200 words"],
    ["catchUp", "200 words"],
  ] as const)("%s shows %s", (pace, text) => expect(todayShare(pace, "words", 200)).toBe(text));
});

describe("paceSentence", () => {
  const withGoal = (g: Parameters<typeof goal>[0], t: Parameters<typeof dailyTarget>[0], more: Parameters<typeof snapshot>[0] = {}) =>
    paceSentence(snapshot({ goal: goal(g), dailyTarget: dailyTarget(t), ...more }));

  it.each([
    ["met, weekly", withGoal({ cadence: "weekly", endDate: null }, { remaining: 0 }),
      "The target is met. Anything else you write today is yours. The count starts fresh on Monday."],
    ["met, dated", withGoal({ cadence: "deadline", endDate: "2026-03-31" }, { remaining: 0 }),
      "The target is met. Anything else you write today is yours. The goal runs to March 31."],
    ["met, deadline without a date", withGoal({ cadence: "deadline", endDate: null }, { remaining: 0 }),
      "The target is met. Anything else you write today is yours."],
    ["deadline passed yesterday", withGoal({ endDate: "2026-03-03", target: 1_000 }, { eligibleDays: 0 }, { goalProgress: 1 }),
      "That deadline passed on March 3. You banked 1 word of 1,000 — nothing is owed today. Set a new goal below whenever you are ready."],
    ["weekly with no days left", withGoal({ cadence: "weekly", endDate: null, unit: "lines", target: 12_000 }, { eligibleDays: 0 }, { goalProgress: 40 }),
      "There are no writing days left in this schedule. You banked 40 lines of 12,000 — nothing is owed today. Set a new goal below whenever you are ready."],
    ["deadline ending today with no days left", withGoal({ endDate: TODAY }, { eligibleDays: -1 }),
      "There are no writing days left in this schedule. You banked 0 words of 1,000 — nothing is owed today. Set a new goal below whenever you are ready."],
    ["on pace with some left", withGoal({}, { perDay: 200, eligibleDays: 3 }, { todayCounts: { ...NO_COUNTS, words: 50 } }),
      "On pace. 150 words left today — the rest is spread evenly across 3 writing days."],
    ["on pace, already covered", withGoal({}, { perDay: 200, eligibleDays: 1 }, { todayCounts: { ...NO_COUNTS, words: 250 } }),
      "On pace. Today is already covered — the rest is spread evenly across the last writing day."],
    ["on pace, one stanza left, in the goal's unit", withGoal({ unit: "stanzas" }, { perDay: 2, eligibleDays: 4 }, { todayCounts: { ...NO_COUNTS, words: 900, stanzas: 1 } }),
      "On pace. 1 stanza left today — the rest is spread evenly across 4 writing days."],
    ["catching up", withGoal({ unit: "drafts" }, { onTrack: false, perDay: 1, eligibleDays: 2 }),
      "Catch-up is spread across 2 writing days, not stacked onto tomorrow. Today's share is 1 new piece."],
  ])("%s", (_case, sentence, expected) => expect(sentence).toBe(expected));

  it("is null without a goal", () => {
    expect(paceSentence(snapshot({ dailyTarget: dailyTarget() }))).toBeNull();
  });
});
