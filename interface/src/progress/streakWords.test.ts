import { describe, expect, it } from "vitest";
import type { Streak, WritingCounts } from "../contract";
import { streakHeadline } from "./streakWords";
import { NO_COUNTS, snapshot, streak, TODAY } from "./testing/snapshots";

const WROTE: WritingCounts = { ...NO_COUNTS, lines: 1 };

function words(patch: Partial<Streak>, today: WritingCounts = NO_COUNTS) {
  return streakHeadline(snapshot({ streak: streak(patch), todayCounts: today }));
}

describe("streakHeadline", () => {
  it.each([
    ["paused, wrote today, grace open until today", words({ status: "paused", currentStreak: 4, longestStreak: 9, graceUntil: TODAY }, WROTE),
      "Paused — and you have already written today",
      "Today's writing counts tomorrow morning, and your run of 4 days carries straight on from there."],
    ["paused, wrote today, grace over", words({ status: "paused", currentStreak: 4, longestStreak: 9, graceUntil: "2026-03-03" }, WROTE),
      "Paused — and you have already written today",
      "Today's writing counts tomorrow morning, and the count carries on from there. Your best run — 9 days — stays on the board either way."],
    ["paused, not written, grace open", words({ status: "paused", currentStreak: 1, longestStreak: 9, graceUntil: "2026-03-06" }),
      "Paused",
      "Write anything — one line is enough — on any day through Friday, March 6, and your run of 1 day picks up exactly where it left off."],
    ["paused, not written, grace until today still open", words({ status: "paused", currentStreak: 2, graceUntil: TODAY }),
      "Paused",
      "Write anything — one line is enough — on any day through Wednesday, March 4, and your run of 2 days picks up exactly where it left off."],
    ["paused, not written, no grace", words({ status: "paused", currentStreak: 2, longestStreak: 1, graceUntil: null }),
      "Paused",
      "Write anything — one line is enough — and the count starts again from today. Your best run of 1 day stays on the board."],
    ["restarted with a run and a best", words({ status: "restarted", currentStreak: 1, longestStreak: 12 }),
      "Back at 1 day",
      "Your best run — 12 days — stays on the board. Nothing you wrote has gone anywhere."],
    ["restarted from nothing", words({ status: "restarted", currentStreak: 0, longestStreak: 0 }),
      "A fresh start",
      "Every day you write from here counts toward the next run."],
    ["active, one day, the longest", words({ status: "active", currentStreak: 1, longestStreak: 1 }),
      "1 day running",
      "This is your longest run so far."],
    ["active, short of the best", words({ status: "active", currentStreak: 1_200, longestStreak: 1_500 }),
      "1,200 days running",
      "Your best run is 1,500 days."],
    ["active at zero, wrote today", words({ status: "active", currentStreak: 0 }, { ...NO_COUNTS, drafts: 1 }),
      "Today is on the page",
      "It counts tomorrow morning, and the run starts from there."],
    ["idle, not written", words({ status: "idle" }, { ...NO_COUNTS, activeMinutes: 30 }),
      "No run going yet",
      "Write anything today — a single line counts — and the run begins."],
  ])("%s", (_case, result, headline, detail) => expect(result).toEqual({ headline, detail }));
});
