import { describe, expect, it } from "vitest";
import { fnv1aHex, libraryFileName } from "./fileName";

describe("fnv1aHex", () => {
  it.each([
    ["", "811c9dc5"],
    ["abc", "1a47e90b"],
  ])("%j hashes to %s", (text, hex) => {
    expect(fnv1aHex(text)).toBe(hex);
  });

  it("mixes both surrogate code units of a character outside the BMP", () => {
    const pair = "\u{1F600}";
    expect(fnv1aHex(pair)).not.toBe(fnv1aHex(pair[0] as string));
    expect(fnv1aHex(pair)).toMatch(/^[0-9a-f]{8}$/);
  });
});

describe("libraryFileName", () => {
  it("forms the 34-character name from origin and account", () => {
    const name = libraryFileName({ origin: "abc", userId: "" + "abc" });
    expect(name).toBe("lumeno-desk-1a47e90b-1a47e90b.json");
    expect(name).toHaveLength(34);
  });

  it.each([
    { origin: " ", userId: "u1" },
    { origin: "http://localhost:3022", userId: "   " },
  ])("refuses a blank part %j before touching any file", (owner) => {
    expect(() => libraryFileName(owner)).toThrow("Cannot open a local library without an origin and an account id");
  });
});
