import { describe, expect, it } from "vitest";
import { replySamples } from "./samples";
import { CreateShareLinkRequest } from "./share";
import { CalendarDate, Goal, GoalInput, ProgressSnapshot } from "./progress";

describe("progress records", () => {
  it.each([
    ["2024-13-45", true],
    ["2024-01-01", true],
    ["2024-1-01", false],
    ["2024-01-01T00:00:00Z", false],
  ])("CalendarDate %j checks the form only", (date, ok) => {
    expect(CalendarDate.safeParse(date).success).toBe(ok);
  });

  it.each([
    [8, true],
    [9, false],
  ])("a snapshot with %d weeks", (weeks, ok) => {
    const last8Weeks = Array.from({ length: weeks }, () => replySamples.WeekCounts);
    expect(ProgressSnapshot.safeParse({ ...replySamples.ProgressSnapshot, last8Weeks }).success).toBe(ok);
  });

  it.each([
    [[0, 1, 2, 3, 4, 5], true],
    [[0, 1, 2, 3, 4, 5, 6], false],
    [[7], false],
  ])("days off %j", (daysOff, ok) => {
    expect(Goal.safeParse({ ...replySamples.Goal, daysOff }).success).toBe(ok);
    expect(GoalInput.safeParse({ unit: "words", cadence: "weekly", target: 10, daysOff }).success).toBe(ok);
  });

  it.each([
    [{ target: 10_000_000 }, true],
    [{ target: 10_000_001 }, false],
    [{ target: 0 }, false],
    [{ endDate: null }, true],
    [{ startDate: "2024-01-01" }, false],
  ])("goal input %j", (change, ok) => {
    expect(GoalInput.safeParse({ unit: "words", cadence: "deadline", target: 10, ...change }).success).toBe(ok);
  });

  it.each([
    [365, true],
    [366, false],
    [null, true],
    [0, false],
  ])("a share link expiring in %s days", (expiresInDays, ok) => {
    expect(CreateShareLinkRequest.safeParse({ expiresInDays }).success).toBe(ok);
  });
});
