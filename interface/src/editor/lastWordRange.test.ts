import { describe, expect, it } from "vitest";

import { lastWordRange } from "./lastWordRange";

describe("lastWordRange", () => {
  it.each([
    ["O moon!", { start: 2, end: 6 }],
    ["   ", null],
    ["....", null],
    ["", null],
    ["a path well-worn", { start: 7, end: 16 }],
    ["the dog's", { start: 4, end: 9 }],
    ["and ’twas", { start: 4, end: 9 }],
    ["nine 42.", { start: 5, end: 7 }],
    ["naïve", { start: 0, end: 5 }],
    ["cafe\u0301 —", { start: 0, end: 4 }],
    ["ends-", { start: 0, end: 4 }],
    ["ὕδωρ", { start: 0, end: 4 }],
  ])("of %j is %j", (text, range) => {
    expect(lastWordRange(text)).toEqual(range);
  });
});
