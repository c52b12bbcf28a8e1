import { describe, expect, it } from "vitest";
import { sha256Hex } from "./sha256Hex";

describe("sha256Hex", () => {
  it("digests the UTF-8 bytes as lower-case hex", async () => {
    expect(await sha256Hex("abc")).toBe("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  });

  it("answers null without a digest service or when it fails", async () => {
    expect(await sha256Hex("abc", null)).toBeNull();
    expect(await sha256Hex("abc", () => Promise.reject(new Error("no")))).toBeNull();
  });
});
