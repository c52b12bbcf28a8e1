/// Progress arithmetic over the words written per day: goal progress, the daily target, the
/// streak, the eight-week strip and the weekly insight. Reads only the account record and the
/// clock it is given.

import { type AccountRecord, type DeskState, type GoalRecord, calendarDay, iso } from "./state";

const DAY_MS = 86_400_000;
const WEEKS_SHOWN = 8;
/// Words that make a line, a stanza and a minute of writing, for the counts the stand-in does
/// not track on their own.
const WORDS_PER_LINE = 7;
const LINES_PER_STANZA = 4;
const WORDS_PER_MINUTE = 20;

function dayMs(day: string): number {
  const [y, m, d] = day.split("-").map(Number) as [number, number, number];
  return Date.UTC(y, m - 1, d);
}

function addDays(day: string, n: number): string {
  return calendarDay(dayMs(day) + n * DAY_MS);
}

/// Monday of the week holding the day.
export function weekStart(day: string): string {
  const weekday = new Date(dayMs(day)).getUTCDay();
  return addDays(day, -((weekday + 6) % 7));
}

function wordsBetween(account: AccountRecord, from: string, to: string): number {
  let sum = 0;
  for (const [day, words] of account.wordsByDay) if (day >= from && day <= to) sum += words;
  return sum;
}

function counts(words: number, drafts: number) {
  const lines = Math.floor(words / WORDS_PER_LINE);
  return {
    words,
    lines,
    stanzas: Math.floor(lines / LINES_PER_STANZA),
    drafts,
    activeMinutes: Math.round(words / WORDS_PER_MINUTE),
  };
}

function draftsCreatedBetween(state: DeskState, userId: string, from: string, to: string): number {
  let n = 0;
  for (const d of state.drafts.values()) {
    const day = calendarDay(d.createdAt);
    if (d.ownerId === userId && day >= from && day <= to) n += 1;
  }
  return n;
}

function goalWindow(goal: GoalRecord, today: string): { from: string; to: string } {
  if (goal.cadence === "weekly") {
    const from = weekStart(today);
    return { from, to: addDays(from, 6) };
  }
  return { from: goal.startDate, to: goal.endDate ?? today };
}

function amount(state: DeskState, account: AccountRecord, goal: GoalRecord, from: string, to: string): number {
  const c = counts(wordsBetween(account, from, to), draftsCreatedBetween(state, account.userId, from, to));
  return c[goal.unit];
}

function dailyTarget(goal: GoalRecord, progress: number, today: string, window: { from: string; to: string }) {
  let eligibleDays = 0;
  for (let day = today; day <= window.to; day = addDays(day, 1)) {
    if (!goal.daysOff.includes(new Date(dayMs(day)).getUTCDay())) eligibleDays += 1;
  }
  const remaining = Math.max(0, goal.target - progress);
  const totalDays = Math.max(1, Math.round((dayMs(window.to) - dayMs(window.from)) / DAY_MS) + 1);
  const elapsed = Math.round((dayMs(today) - dayMs(window.from)) / DAY_MS) + 1;
  const expected = (goal.target * elapsed) / totalDays;
  return {
    remaining,
    eligibleDays,
    perDay: eligibleDays === 0 ? 0 : Math.ceil(remaining / eligibleDays),
    onTrack: progress >= expected,
    pace: expected === 0 ? 0 : Math.round((progress / expected) * 100) / 100,
  };
}

function streak(account: AccountRecord, today: string) {
  const wrote = (day: string) => (account.wordsByDay.get(day) ?? 0) > 0;
  const days = [...account.wordsByDay.keys()].filter(wrote).sort();
  let longest = 0;
  let run = 0;
  let previous: string | null = null;
  for (const day of days) {
    run = previous !== null && addDays(previous, 1) === day ? run + 1 : 1;
    longest = Math.max(longest, run);
    previous = day;
  }
  const anchor = wrote(today) ? today : wrote(addDays(today, -1)) ? addDays(today, -1) : null;
  let current = 0;
  if (anchor !== null) for (let day = anchor; wrote(day); day = addDays(day, -1)) current += 1;
  const last = days[days.length - 1] ?? null;
  // A run of one day today after earlier writing is a restart; yesterday's run still open is
  // paused until the day ends.
  let status: "active" | "paused" | "restarted" | "idle" = "active";
  if (current === 0) status = "idle";
  else if (anchor !== today) status = "paused";
  else if (current === 1 && days.length > 1) status = "restarted";
  return {
    currentStreak: current,
    longestStreak: longest,
    freezesAvailable: 1,
    freezesUsedTotal: 0,
    lastCountedDate: last,
    graceUntil: status === "paused" ? today : null,
    status,
    freezesSpent: 0,
  };
}

const WEEKDAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];

/// The last whole week's best day: the weekday with the most words written in that week, which
/// is the week the card names.
function insight(account: AccountRecord, today: string) {
  const from = addDays(weekStart(today), -7);
  const to = addDays(from, 6);
  let best: { day: string; words: number } | null = null;
  for (const [day, words] of account.wordsByDay) {
    if (day < from || day > to || words <= 0) continue;
    if (best === null || words > best.words || (words === best.words && day < best.day)) best = { day, words };
  }
  if (best === null) return null;
  const weekday = WEEKDAYS[new Date(dayMs(best.day)).getUTCDay()] as string;
  return {
    key: "best_weekday",
    weekStart: from,
    headline: `${weekday} was your strongest day`,
    value: best.words,
    unit: "words",
    detail: `You wrote ${best.words} words on ${weekday}, more than on any other day that week.`,
  };
}

export function progressSnapshot(state: DeskState, account: AccountRecord, now: number) {
  const today = calendarDay(now);
  const goal = account.goals.find((g) => g.status === "active") ?? null;
  const window = goal === null ? null : goalWindow(goal, today);
  const goalProgress = goal === null || window === null ? 0 : amount(state, account, goal, window.from, window.to);
  const thisWeek = weekStart(today);
  const last8Weeks = [];
  for (let i = WEEKS_SHOWN - 1; i >= 0; i--) {
    const from = addDays(thisWeek, -7 * i);
    const to = addDays(from, 6);
    let daysWritten = 0;
    for (const [day, words] of account.wordsByDay) if (day >= from && day <= to && words > 0) daysWritten += 1;
    last8Weeks.push({
      ...counts(wordsBetween(account, from, to), draftsCreatedBetween(state, account.userId, from, to)),
      weekStart: from,
      daysWritten,
    });
  }
  return {
    today,
    timeZone: account.timeZone,
    goal,
    goalProgress,
    dailyTarget: goal === null || window === null ? null : dailyTarget(goal, goalProgress, today, window),
    streak: streak(account, today),
    insight: insight(account, today),
    last8Weeks,
    todayCounts: counts(wordsBetween(account, today, today), draftsCreatedBetween(state, account.userId, today, today)),
    serverTime: iso(now),
  };
}
