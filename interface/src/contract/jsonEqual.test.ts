import { describe, expect, it } from "vitest";
import { jsonEqual } from "./jsonEqual";

function nestedLists(depth: number): unknown {
  let value: unknown = 1;
  for (let i = 0; i < depth; i += 1) value = [value];
  return value;
}

const cyclic: Record<string, unknown> = {};
cyclic.self = cyclic;

describe("jsonEqual", () => {
  it.each([
    ["same members, other order", { a: 1, b: [1, { c: null }] }, { b: [1, { c: null }], a: 1 }, true],
    ["lists in other order", [1, 2], [2, 1], false],
    ["different lengths", [1], [1, 1], false],
    ["extra member", { a: 1 }, { a: 1, b: 2 }, false],
    ["member missing on one side, same count", { a: 1 }, { b: 1 }, false],
    ["undefined members vanish", { a: 1, b: undefined }, { a: 1 }, true],
    ["string and number", "1", 1, false],
    ["null and object", null, {}, false],
    ["list and object", [], {}, false],
    ["dates compare by their JSON form", new Date(0), "1970-01-01T00:00:00.000Z", true],
    ["undefined has no JSON form", undefined, undefined, false],
    ["a function has no JSON form", () => 1, () => 1, false],
    ["a cycle has no JSON form", cyclic, cyclic, false],
    ["NaN writes as null", Number.NaN, null, true],
    ["nested 64 levels", nestedLists(64), nestedLists(64), true],
    ["nested 65 levels", nestedLists(65), nestedLists(65), false],
    ["nested 70 levels", nestedLists(70), nestedLists(70), false],
  ])("%s", (_, a, b, expected) => {
    expect(jsonEqual(a, b)).toBe(expected);
  });
});
