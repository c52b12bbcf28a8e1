/// Goals and progress over the days the writer wrote, the arc's eligibility, and the refusals
/// the interface turns into sentences.

import { beforeEach, describe, expect, it } from "vitest";
import { ArcOverview, ErrorEnvelope, ProgressSnapshot, SetGoalReply } from "../src/contract";
import { progressSnapshot, weekStart } from "../src/progress";
import { seedState } from "../src/seed";
import { DEMO_ACCOUNT } from "../src/settings";
import { useHarness } from "./harness";

/// Wednesday 2026-03-11, noon UTC.
const NOW = Date.UTC(2026, 2, 11, 12);

function accountWith(days: Record<string, number>) {
  const state = seedState(NOW, false);
  const account = state.accounts.get(DEMO_ACCOUNT.userId);
  if (account === undefined) throw new Error("no demo account");
  account.wordsByDay = new Map(Object.entries(days));
  return { state, account };
}

describe("progress arithmetic", () => {
  it.each([
    ["2026-03-11", "2026-03-09"],
    ["2026-03-09", "2026-03-09"],
    ["2026-03-15", "2026-03-09"],
    ["2026-03-01", "2026-02-23"],
  ])("the week of %s starts on Monday %s", (day, monday) => {
    expect(weekStart(day)).toBe(monday);
  });

  it.each([
    [{}, 0, 0, "idle"],
    [{ "2026-03-11": 100, "2026-03-10": 50, "2026-03-09": 10 }, 3, 3, "active"],
    [{ "2026-03-10": 50, "2026-03-09": 10 }, 2, 2, "paused"],
    [{ "2026-03-08": 50, "2026-03-07": 10, "2026-03-06": 5 }, 0, 3, "idle"],
    [{ "2026-03-11": 20, "2026-03-08": 50, "2026-03-07": 10 }, 1, 2, "restarted"],
  ])("streak of %j is %i (longest %i, %s)", (days, current, longest, status) => {
    const { state, account } = accountWith(days);
    const snapshot = ProgressSnapshot.parse(progressSnapshot(state, account, NOW));
    expect(snapshot.streak).toMatchObject({ currentStreak: current, longestStreak: longest, status });
  });

  it("counts a weekly words goal over this week only and spreads the rest over the days left", () => {
    const { state, account } = accountWith({ "2026-03-08": 999, "2026-03-09": 300, "2026-03-10": 200 });
    account.goals.push({ id: 1, unit: "words", cadence: "weekly", target: 1500, startDate: "2026-03-01", endDate: null, daysOff: [0], status: "active" });
    const snapshot = ProgressSnapshot.parse(progressSnapshot(state, account, NOW));
    expect(snapshot.goalProgress).toBe(500);
    // Wednesday to Saturday are left; Sunday is a day off.
    expect(snapshot.dailyTarget).toMatchObject({ remaining: 1000, eligibleDays: 4, perDay: 250 });
    expect(snapshot.last8Weeks).toHaveLength(8);
    expect(snapshot.last8Weeks.at(-1)).toMatchObject({ weekStart: "2026-03-09", words: 500, daysWritten: 2 });
  });

  // The card reads "The week of <weekStart>": what it reports must be that week's and no other.
  it.each([
    ["the best day of the week it names", { "2026-03-03": 120, "2026-03-05": 300, "2026-03-08": 90 }, "Thursday", 300],
    ["never a day of this week or the week before", { "2026-03-01": 900, "2026-03-04": 40, "2026-03-10": 800 }, "Wednesday", 40],
    ["a day that beats the sum of two same weekdays", { "2026-02-24": 500, "2026-03-03": 100, "2026-03-06": 150 }, "Friday", 150],
  ])("the weekly note reports %s", (_name, days, weekday, words) => {
    const { state, account } = accountWith(days);
    const snapshot = ProgressSnapshot.parse(progressSnapshot(state, account, NOW));
    expect(snapshot.insight).toEqual({
      key: "best_weekday",
      weekStart: "2026-03-02",
      headline: `${weekday} was your strongest day`,
      value: words,
      unit: "words",
      detail: `You wrote ${words} words on ${weekday}, more than on any other day that week.`,
    });
  });

  it("has no weekly note for a week without writing", () => {
    const { state, account } = accountWith({ "2026-03-10": 800 });
    expect(progressSnapshot(state, account, NOW).insight).toBeNull();
  });
});

describe("goal and arc calls", () => {
  const harness = useHarness();
  beforeEach(() => harness().service.control.reset());

  it.each([
    [{ unit: "words", cadence: "deadline", target: 100 }, "end_date_missing"],
    [{ unit: "words", cadence: "deadline", target: 100, endDate: "2000-01-01" }, "end_date_past"],
    [{ unit: "words", cadence: "weekly", target: 0 }, undefined],
    [{ unit: "words", cadence: "weekly", target: 10, daysOff: [0, 1, 2, 3, 4, 5, 6] }, undefined],
  ])("refuses the goal %j (reason %s)", async (goal, reason) => {
    const sent = await harness().send("PUT", "/api/v1/desk/goal/", { body: goal });
    expect(sent.status).toBe(400);
    const error = ErrorEnvelope.parse(sent.json).error;
    expect(error.code).toBe("invalid_request");
    if (reason !== undefined) expect(error.reason).toBe(reason);
  });

  it("replaces the active goal, and archiving without one is not found", async () => {
    const h = harness();
    const first = SetGoalReply.parse((await h.send("PUT", "/api/v1/desk/goal/", { body: { unit: "words", cadence: "weekly", target: 10 } })).json);
    const second = SetGoalReply.parse((await h.send("PUT", "/api/v1/desk/goal/", { body: { unit: "drafts", cadence: "weekly", target: 2 } })).json);
    expect(second.goal.id).not.toBe(first.goal.id);
    expect(second.snapshot.goal?.unit).toBe("drafts");
    expect((await h.send("DELETE", "/api/v1/desk/goal/")).status).toBe(200);
    expect((await h.send("DELETE", "/api/v1/desk/goal/")).status).toBe(404);
  });

  it("refuses an arc until enough pieces are scored", async () => {
    const h = harness();
    const overview = ArcOverview.parse((await h.send("GET", "/api/v1/desk/arc/")).json);
    expect(overview.eligibility.eligible).toBe(false);
    const refused = await h.send("POST", "/api/v1/desk/arc/", { body: {} });
    expect(ErrorEnvelope.parse(refused.json).error.code).toBe("not_eligible");
  });

  it("refuses a share link for a draft with nothing written", async () => {
    const h = harness();
    const id = h.service.control.drafts()[0]?.id ?? 0;
    h.service.control.editDraft(id, { text: "" });
    const sent = await h.send("POST", `/api/v1/desk/drafts/${id}/share/`, { body: {} });
    expect(ErrorEnvelope.parse(sent.json).error.code).toBe("empty_draft");
  });
});
