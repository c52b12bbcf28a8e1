import { describe, expect, it } from "vitest";

import { freezeJson, frozenJsonCopy, isFrozenJson } from "./frozenJson";

const line = (text: string) => ({ type: "paragraph", content: [{ type: "text", text }] });

describe("freezeJson", () => {
  it.each<[string, () => unknown, boolean]>([
    ["a document of plain data", () => ({ type: "doc", content: [line("a"), { type: "paragraph" }], n: 1.5, ok: true, none: null }), true],
    ["a list of lines", () => [line("a"), line("b")], true],
    ["an object with an undefined member", () => ({ a: undefined }), false],
    ["a date deep inside", () => ({ content: [{ at: new Date(0) }] }), false],
    ["a function member", () => ({ toJSON: () => 1 }), false],
    ["a number JSON cannot write", () => ({ n: Number.NaN }), false],
    ["a map", () => new Map([["a", 1]]), false],
  ])("freezes %s through, and knows it as JSON data only when it is", (_name, make, known) => {
    const value = make() as object;
    freezeJson(value);
    const frozenThrough = (part: unknown): boolean =>
      typeof part !== "object" || part === null || (Object.isFrozen(part) && Object.values(part).every(frozenThrough));
    expect(frozenThrough(value)).toBe(true);
    expect(isFrozenJson(value)).toBe(known);
  });

  it("does not take a value frozen only on top, or merely frozen by hand, for frozen JSON data", () => {
    const inner = line("still changeable");
    const top = Object.freeze({ type: "doc", content: [inner] });
    expect(isFrozenJson(top)).toBe(false);
    expect(isFrozenJson(Object.freeze(line("frozen by hand, not through freezeJson")))).toBe(false);
    expect(isFrozenJson("text")).toBe(false);
  });
});

describe("frozenJsonCopy", () => {
  it("shares the parts already frozen JSON data and copies the rest, frozen", () => {
    const kept = freezeJson(line("kept"));
    const typed = line("typed");
    const doc = { type: "doc", content: [kept, typed] };
    const copy = frozenJsonCopy(doc);
    expect(copy).toEqual(doc);
    expect(copy).not.toBe(doc);
    expect(copy.content[0]).toBe(kept);
    expect(copy.content[1]).not.toBe(typed);
    typed.content[0]!.text = "changed outside";
    expect(copy.content[1]).toEqual(line("typed"));
    expect(isFrozenJson(copy)).toBe(true);
    expect(frozenJsonCopy(copy)).toBe(copy);
  });

  it("clones whole what is not plain data", () => {
    const at = new Date(0);
    const copy = frozenJsonCopy({ at });
    expect(copy.at).not.toBe(at);
    expect(copy.at.getTime()).toBe(0);
  });
});
