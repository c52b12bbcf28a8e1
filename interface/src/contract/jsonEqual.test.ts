import { describe, expect, it, vi } from "vitest";
import { freezeJson } from "./frozenJson";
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

  describe("over frozen JSON data", () => {
    const line = (text: string) => freezeJson({ type: "paragraph", content: [{ type: "text", text }] });
    const lines = Array.from({ length: 50 }, (_, i) => line(`line ${i}`));
    const docOf = (content: unknown[]) => freezeJson({ type: "doc", content });
    const typed = [...lines.slice(0, 25), line("line 25, typed on"), ...lines.slice(26)];

    it.each<[string, unknown, unknown, boolean]>([
      ["the same document twice", docOf(lines), "same", true],
      ["two documents over the same lines", docOf(lines), docOf([...lines]), true],
      ["one line typed on", docOf(lines), docOf(typed), false],
      ["one line fewer", docOf(lines), docOf(lines.slice(1)), false],
      ["a line and an equal line made apart", line("x"), line("x"), true],
      ["a line and a list", line("x"), freezeJson([]), false],
    ])("%s, without writing either out", (_name, a, b, expected) => {
      const written = vi.spyOn(JSON, "stringify");
      try {
        expect(jsonEqual(a, b === "same" ? a : b)).toBe(expected);
        expect(written).not.toHaveBeenCalled();
      } finally {
        written.mockRestore();
      }
    });

    it.each<[string, unknown, unknown, boolean]>([
      ["a frozen line and the same words unfrozen, members in another order", line("x"), { content: [{ text: "x", type: "text" }], type: "paragraph" }, true],
      ["a member that writes as nothing", docOf(lines), { ...docOf(lines), extra: undefined }, true],
      ["a date and its text", freezeJson({ at: "1970-01-01T00:00:00.000Z" }), { at: new Date(0) }, true],
      ["a frozen document and one a line longer", docOf(lines), { type: "doc", content: [...lines, { type: "paragraph" }] }, false],
    ])("agrees with the JSON form for %s", (_name, a, b, expected) => {
      expect(jsonEqual(a, b)).toBe(expected);
      expect(jsonEqual(b, a)).toBe(expected);
    });
  });
});
