import { describe, expect, it } from "vitest";
import { Timestamp } from "./scalars";
import { parseHttpDate, parseTimestamp } from "./time";

describe("Timestamp", () => {
  it.each([
    ["2024-02-29T10:00:00Z", true, "leap day of a leap year"],
    ["2023-02-29T10:00:00Z", false, "no such day"],
    ["1900-02-29T10:00:00Z", false, "century that is not a leap year"],
    ["2000-02-29T10:00:00Z", true, "century divisible by 400"],
    ["2024-04-31T10:00:00Z", false, "thirty-day month"],
    ["2024-01-01T10:00Z", false, "no seconds"],
    ["2024-01-01T10:00:00", false, "no zone"],
    ["2024-01-01T10:00:00.123456+05:30", true, "long fraction and offset"],
    ["2024-01-01T10:00:00.+05:30", false, "empty fraction"],
    ["2024-01-01T24:00:00Z", false, "hour 24"],
    ["2024-01-01T23:60:00Z", false, "minute 60"],
    ["2024-01-01T23:59:60Z", false, "second 60"],
    ["2024-01-01T10:00:00+24:00", false, "offset hour 24"],
    ["2024-01-01T10:00:00-23:59", true, "largest offset"],
    ["2024-01-01t10:00:00z", false, "lower-case letters"],
    ["2024-01-01 10:00:00Z", false, "space instead of T"],
    [" 2024-01-01T10:00:00Z", false, "leading space"],
    ["2024-1-01T10:00:00Z", false, "one-digit month"],
    ["2024-00-10T10:00:00Z", false, "month 0"],
  ])("%s → %s (%s)", (text, valid) => {
    expect(Timestamp.safeParse(text).success).toBe(valid);
    expect(parseTimestamp(text) !== null).toBe(valid);
  });

  it("refuses values that are not strings", () => {
    expect(Timestamp.safeParse(1_704_103_200_000).success).toBe(false);
  });
});

describe("parseTimestamp", () => {
  it.each([
    ["1970-01-01T00:00:00Z", 0],
    ["2024-02-29T10:00:00Z", Date.UTC(2024, 1, 29, 10, 0, 0)],
    ["2024-01-01T10:00:00.123456+05:30", Date.UTC(2024, 0, 1, 4, 30, 0, 123)],
    ["2024-01-01T10:00:00.5Z", Date.UTC(2024, 0, 1, 10, 0, 0, 500)],
    ["2023-12-31T22:00:00-03:00", Date.UTC(2024, 0, 1, 1, 0, 0)],
    ["1969-12-31T23:59:59Z", -1000],
  ])("%s is %d ms", (text, ms) => {
    expect(parseTimestamp(text)).toBe(ms);
  });
});

describe("parseHttpDate", () => {
  it.each([
    ["Sun, 06 Nov 1994 08:49:37 GMT", Date.UTC(1994, 10, 6, 8, 49, 37)],
    ["Thu, 29 Feb 2024 00:00:00 GMT", Date.UTC(2024, 1, 29)],
    ["Mon, 06 Nov 1994 08:49:37 GMT", null],
    ["Sun, 6 Nov 1994 08:49:37 GMT", null],
    ["Sunday, 06-Nov-94 08:49:37 GMT", null],
    ["Sun Nov  6 08:49:37 1994", null],
    ["Wed, 29 Feb 2023 00:00:00 GMT", null],
    ["Sun, 06 Nov 1994 08:49:37 UTC", null],
    ["7", null],
    ["", null],
  ])("%j → %s", (text, ms) => {
    expect(parseHttpDate(text)).toBe(ms);
  });
});
