import { describe, expect, it } from "vitest";
import { calendarNoon, dayCount, formatCalendarDate, formatNumber, unitCount, unitPlural, weekLabel } from "./progressWords";

describe("numbers and units", () => {
  it.each([
    [0, "0"],
    [999, "999"],
    [1_234, "1,234"],
    [10_000_000, "10,000,000"],
  ])("formatNumber(%d) is %s", (n, text) => expect(formatNumber(n)).toBe(text));

  it.each([
    ["words", 1, "1 word"],
    ["words", 2_500, "2,500 words"],
    ["lines", 1, "1 line"],
    ["lines", 0, "0 lines"],
    ["stanzas", 1, "1 stanza"],
    ["stanzas", 3, "3 stanzas"],
    ["drafts", 1, "1 new piece"],
    ["drafts", 2, "2 new pieces"],
  ] as const)("unitCount(%s, %d) is %s", (unit, n, text) => expect(unitCount(unit, n)).toBe(text));

  it("names each unit by its plural alone, drafts as new pieces", () => {
    expect(["words", "lines", "stanzas", "drafts"].map((u) => unitPlural(u as "words"))).toEqual(["words", "lines", "stanzas", "new pieces"]);
  });

  it("counts days with the singular only for one", () => {
    expect([0, 1, 2, 1_000].map(dayCount)).toEqual(["0 days", "1 day", "2 days", "1,000 days"]);
  });
});

describe("calendar dates", () => {
  it("reads a day as its noon in UTC, whatever the machine's zone", () => {
    expect(calendarNoon("2025-03-03")?.toISOString()).toBe("2025-03-03T12:00:00.000Z");
  });

  it.each([
    ["2025-03-03", "longWithWeekday", "Monday, March 3"],
    ["2025-03-03", "long", "March 3"],
    ["2025-09-21", "short", "Sep 21"],
    ["2024-02-29", "long", "February 29"],
  ] as const)("%s in the %s form is %s", (date, form, text) => expect(formatCalendarDate(date, form)).toBe(text));

  it.each(["2025-02-30", "2025-13-01", "yesterday", ""])("writes the unreadable %j as its text", (date) => {
    expect(formatCalendarDate(date, "long")).toBe(date);
  });

  it.each([
    ["2025-03-03", "March 3–9"],
    ["2025-03-25", "March 25–31"],
    ["2025-03-28", "March 28–April 3"],
    ["2025-12-29", "December 29–January 4"],
    ["not a date", "last week"],
  ])("weekLabel(%s) is %s", (start, text) => expect(weekLabel(start)).toBe(text));
});
