import { describe, expect, it, vi } from "vitest";

import { openPublicPath, publicSiteHostName, publicSiteUrl } from "./publicSite";

const ORIGIN = "https://lumeno.example";

describe("publicSiteUrl", () => {
  it.each([
    ["/devices/alliteration/", `${ORIGIN}/devices/alliteration/`],
    ["/devices/alliteration", `${ORIGIN}/devices/alliteration`],
    ["/poems/the-red-wheelbarrow-2", `${ORIGIN}/poems/the-red-wheelbarrow-2`],
    [`/devices/${"a".repeat(80)}`, `${ORIGIN}/devices/${"a".repeat(80)}`],
  ])("opens %s", (path, url) => {
    expect(publicSiteUrl(path, ORIGIN)).toBe(url);
  });

  it.each([
    ["/devices/../x"],
    ["/poems/a/b"],
    ["/devices/x?y"],
    ["/devices/x#y"],
    ["//devices/x"],
    ["/devices/x\\y"],
    ["/devices/"],
    ["/devices//"],
    ["/devices/Upper"],
    ["/devices/two--hyphens"],
    ["/devices/-lead"],
    [`/devices/${"a".repeat(81)}`],
    ["/account/settings"],
    ["devices/x"],
    ["https://evil.example/devices/x"],
    [""],
    [null],
    [42],
  ])("refuses %j", (path) => {
    expect(publicSiteUrl(path, ORIGIN)).toBeNull();
  });

  it("names the host", () => {
    expect(publicSiteHostName(ORIGIN)).toBe("lumeno.example");
  });
});

describe("openPublicPath", () => {
  it("asks the shell to open an allowed page", async () => {
    const open = vi.fn(async () => undefined);
    await expect(openPublicPath("/devices/anaphora/", open, ORIGIN)).resolves.toBe(true);
    expect(open).toHaveBeenCalledWith(`${ORIGIN}/devices/anaphora/`);
  });

  it("never asks the shell for another link", async () => {
    const open = vi.fn(async () => undefined);
    for (const path of ["/settings", "//evil.example/devices/x", "/devices/x?next=/y"]) {
      await expect(openPublicPath(path, open, ORIGIN)).resolves.toBe(false);
    }
    expect(open).not.toHaveBeenCalled();
  });

  it("answers false when the shell refuses", async () => {
    const open = vi.fn(async () => {
      throw new Error("not_allowed");
    });
    await expect(openPublicPath("/poems/tide", open, ORIGIN)).resolves.toBe(false);
  });
});
