import { describe, expect, it } from "vitest";
import { parseRetryAfter } from "./retryAfter";

const NOW = Date.UTC(2024, 4, 1, 10, 0, 0);

describe("parseRetryAfter", () => {
  it.each<[string | null, number | null]>([
    [null, null],
    ["", null],
    ["   ", null],
    ["7", 7000],
    [" 7 ", 7000],
    ["0", 0],
    ["Wed, 01 May 2024 10:00:30 GMT", 30_000],
    ["Sun, 06 Nov 1994 08:49:37 GMT", 0],
    ["soon", null],
    ["-5", null],
    ["1.5", null],
    ["Thu, 01 May 2024 10:00:30 GMT", null],
    ["2024-05-01T10:00:30Z", null],
  ])("%j gives %j", (value, expected) => {
    expect(parseRetryAfter(value, NOW)).toBe(expected);
  });
});
