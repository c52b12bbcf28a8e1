/// The streak card's headline and detail. Pure: every input comes from one snapshot.

import type { ProgressSnapshot, WritingCounts } from "../contract";
import { dayCount, formatCalendarDate } from "./progressWords";

export interface StreakWords {
  headline: string;
  detail: string;
}

function wroteToday(counts: WritingCounts): boolean {
  return counts.words > 0 || counts.lines > 0 || counts.stanzas > 0 || counts.drafts > 0;
}

export function streakHeadline(snapshot: Pick<ProgressSnapshot, "streak" | "today" | "todayCounts">): StreakWords {
  const { streak, today } = snapshot;
  const current = streak.currentStreak;
  const best = streak.longestStreak;
  const wrote = wroteToday(snapshot.todayCounts);
  // Calendar dates are compared as text: the service's reckoning of the writer's day is what counts.
  const graceOpen = streak.graceUntil !== null && streak.graceUntil >= today;

  switch (streak.status) {
    case "paused": {
      if (wrote) {
        return {
          headline: "Paused — and you have already written today",
          detail: graceOpen
            ? `Today's writing counts tomorrow morning, and your run of ${dayCount(current)} carries straight on from there.`
            : `Today's writing counts tomorrow morning, and the count carries on from there. Your best run — ${dayCount(best)} — stays on the board either way.`,
        };
      }
      if (graceOpen && streak.graceUntil !== null) {
        return {
          headline: "Paused",
          detail: `Write anything — one line is enough — on any day through ${formatCalendarDate(streak.graceUntil, "longWithWeekday")}, and your run of ${dayCount(current)} picks up exactly where it left off.`,
        };
      }
      return {
        headline: "Paused",
        detail: `Write anything — one line is enough — and the count starts again from today. Your best run of ${dayCount(best)} stays on the board.`,
      };
    }
    case "restarted":
      return {
        headline: current > 0 ? `Back at ${dayCount(current)}` : "A fresh start",
        detail:
          best > 0
            ? `Your best run — ${dayCount(best)} — stays on the board. Nothing you wrote has gone anywhere.`
            : "Every day you write from here counts toward the next run.",
      };
    case "active":
      if (current > 0) {
        return {
          headline: `${dayCount(current)} running`,
          detail: current >= best ? "This is your longest run so far." : `Your best run is ${dayCount(best)}.`,
        };
      }
      break;
    case "idle":
      break;
  }
  return wrote
    ? { headline: "Today is on the page", detail: "It counts tomorrow morning, and the run starts from there." }
    : { headline: "No run going yet", detail: "Write anything today — a single line counts — and the run begins." };
}
