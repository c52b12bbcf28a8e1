import { describe, expect, it } from "vitest";
import { clockText, effectiveDuration, fillPercent, needsRenewal, seekForFraction, seekForKey } from "./transportRules";

describe("clockText", () => {
  it.each([
    [0, "0:00"],
    [59.9, "0:59"],
    [61, "1:01"],
    [605.5, "10:05"],
    [-3, "0:00"],
    [Number.NaN, "0:00"],
    [Number.POSITIVE_INFINITY, "0:00"],
  ])("%d reads %s", (seconds, text) => {
    expect(clockText(seconds)).toBe(text);
  });
});

describe("seeking", () => {
  it.each([
    ["ArrowRight", 10, 15],
    ["ArrowUp", 10, 15],
    ["ArrowLeft", 10, 5],
    ["ArrowDown", 3, 0],
    ["ArrowRight", 40, 42],
    ["Home", 20, 0],
    ["End", 20, 42],
  ])("%s at %d goes to %d of 42 s", (key, from, to) => {
    expect(seekForKey(key, from, 42)).toBe(to);
  });

  it("ignores other keys and clamps a pointer press to the track", () => {
    expect(seekForKey("Enter", 10, 42)).toBeNull();
    expect(seekForFraction(0.5, 42)).toBe(21);
    expect(seekForFraction(1.2, 42)).toBe(42);
    expect(seekForFraction(-0.1, 42)).toBe(0);
  });

  it("fills to the position's share, capped at 100 and 0 without a duration", () => {
    expect(fillPercent(21, 42)).toBe(50);
    expect(fillPercent(50, 42)).toBe(100);
    expect(fillPercent(5, 0)).toBe(0);
  });
});

describe("durations and renewal", () => {
  it("takes the media's duration once it is known, finite and positive", () => {
    expect(effectiveDuration(42, null)).toBe(42);
    expect(effectiveDuration(42, 41.5)).toBe(41.5);
    expect(effectiveDuration(42, Number.POSITIVE_INFINITY)).toBe(42);
    expect(effectiveDuration(42, 0)).toBe(42);
  });

  it("renews an address that lapses within 5 s", () => {
    expect(needsRenewal(10_000, 5_000)).toBe(true);
    expect(needsRenewal(10_000, 4_999)).toBe(false);
  });
});
