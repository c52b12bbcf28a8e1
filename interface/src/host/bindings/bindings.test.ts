import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { deliverHostEvent, HostCallError, setHostIpcForTests } from "../bridge";
import { getCurrent, onOpenUrl } from "./deep-link";
import { openUrl } from "./opener";
import { relaunch } from "./process";
import { check, INSTALL_BEFORE_DOWNLOAD, UpdaterError } from "./updater";

/// A fake host: records every call and answers from a table keyed by call name.
function fakeHost(answers: Record<string, unknown | ((args: Record<string, unknown>) => unknown)>) {
  const calls: Array<[string, Record<string, unknown>]> = [];
  setHostIpcForTests({
    async invoke(name, args) {
      calls.push([name, args]);
      if (!(name in answers)) throw "not_found";
      const answer = answers[name];
      return typeof answer === "function" ? (answer as (a: Record<string, unknown>) => unknown)(args) : answer;
    },
  });
  return calls;
}

const update = {
  rid: 7,
  available: true,
  current_version: "1.0.0",
  version: "1.1.0",
  date: "2026-12-01T10:00:00Z",
  body: "Fixes.",
  raw_json: { version: "1.1.0", notes: "Fixes." },
};

afterEach(() => setHostIpcForTests(null));

describe("calls reach the host under their facility names", () => {
  const cases: Array<[string, () => Promise<unknown>, string, Record<string, unknown>]> = [
    ["open a URL", () => openUrl("https://desk.example/poems/1/"), "opener|open_url", { url: "https://desk.example/poems/1/" }],
    ["open a URL with a named browser", () => openUrl("https://desk.example/devices/", "firefox"), "opener|open_url", { url: "https://desk.example/devices/", with: "firefox" }],
    ["restart", () => relaunch(), "process|restart", {}],
    ["read launch links", () => getCurrent(), "deep-link|get_current", {}],
    ["check with no options", () => check(), "updater|check", {}],
    [
      "check with a header map and options",
      () => check({ headers: { Accept: "application/json", "X-Channel": "stable" }, timeout: 5000, target: "linux-x86_64" }),
      "updater|check",
      { headers: [["Accept", "application/json"], ["X-Channel", "stable"]], timeout: 5000, target: "linux-x86_64" },
    ],
    [
      "check with header pairs",
      () => check({ headers: [["Accept", "application/json"]] }),
      "updater|check",
      { headers: [["Accept", "application/json"]] },
    ],
  ];
  it.each(cases)("%s", async (_, call, name, args) => {
    const calls = fakeHost({ [name]: null });
    await call();
    expect(calls).toEqual([[name, args]]);
  });
});

describe("a facility that is not there yet", () => {
  it.each([
    ["opener", () => openUrl("https://desk.example/poems/1/")],
    ["process", () => relaunch()],
    ["deep link", () => getCurrent()],
    ["updater", () => check()],
  ])("%s answers with the host's rejection", async (_, call) => {
    fakeHost({});
    await expect(call()).rejects.toEqual(new HostCallError("not_found"));
  });
});

describe("deep links", () => {
  it("reads the launch links, or none", async () => {
    fakeHost({ "deep-link|get_current": ["lumeno://auth/callback?code=x"] });
    expect(await getCurrent()).toEqual(["lumeno://auth/callback?code=x"]);
    fakeHost({ "deep-link|get_current": null });
    expect(await getCurrent()).toBeNull();
  });

  it("refuses a launch-link reply that is not a list of strings", async () => {
    fakeHost({ "deep-link|get_current": ["lumeno://a", 3] });
    await expect(getCurrent()).rejects.toMatchObject({ code: "bad_reply" });
  });

  it("passes on each delivery of opened links and drops malformed ones", async () => {
    const calls = fakeHost({ "event|listen": null, "event|unlisten": null });
    const seen: string[][] = [];
    const stop = await onOpenUrl((urls) => seen.push(urls));
    deliverHostEvent("deep-link-new-url", ["lumeno://auth/callback?code=a"]);
    deliverHostEvent("deep-link-new-url", "lumeno://not-a-list");
    deliverHostEvent("deep-link-new-url", ["lumeno://one", "lumeno://two"]);
    await stop();
    deliverHostEvent("deep-link-new-url", ["lumeno://after-stop"]);
    expect(seen).toEqual([["lumeno://auth/callback?code=a"], ["lumeno://one", "lumeno://two"]]);
    expect(calls).toEqual([
      ["event|listen", { event: "deep-link-new-url" }],
      ["event|unlisten", { event: "deep-link-new-url" }],
    ]);
  });
});

describe("updates", () => {
  let calls: Array<[string, Record<string, unknown>]>;
  beforeEach(() => {
    calls = fakeHost({
      "updater|check": update,
      "updater|download": { content_length: 1200, downloaded: 1200 },
      "updater|install": null,
      "updater|download_and_install": { content_length: null, downloaded: 900 },
      "resources|close": null,
    });
  });

  it("finds none when the host answers null", async () => {
    fakeHost({ "updater|check": null });
    expect(await check()).toBeNull();
  });

  it("describes a found update", async () => {
    const found = await check();
    expect(found).toMatchObject({
      available: true,
      currentVersion: "1.0.0",
      version: "1.1.0",
      date: "2026-12-01T10:00:00Z",
      body: "Fixes.",
      rawJson: { version: "1.1.0", notes: "Fixes." },
    });
  });

  it("refuses a check reply that is not an update", async () => {
    fakeHost({ "updater|check": { ...update, rid: "7" } });
    await expect(check()).rejects.toMatchObject({ code: "bad_reply" });
  });

  it("refuses to install before a download, without asking the host", async () => {
    const found = await check();
    const failure = await found!.install().catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(UpdaterError);
    expect(failure).toMatchObject({ code: "not_downloaded", message: INSTALL_BEFORE_DOWNLOAD });
    expect(calls.map(([name]) => name)).toEqual(["updater|check"]);
  });

  it("downloads with progress, installs the same resource, and releases it", async () => {
    const found = await check();
    const events: unknown[] = [];
    await found!.download((e) => events.push(e), { headers: { Authorization: "Bearer t" }, timeout: 60000 });
    await found!.install();
    await found!.close();
    expect(events).toEqual([
      { event: "Started", data: { contentLength: 1200 } },
      { event: "Progress", data: { chunkLength: 1200 } },
      { event: "Finished" },
    ]);
    expect(calls.slice(1)).toEqual([
      ["updater|download", { rid: 7, headers: [["Authorization", "Bearer t"]], timeout: 60000 }],
      ["updater|install", { rid: 7 }],
      ["resources|close", { rid: 7 }],
    ]);
  });

  it("downloads and installs in one step", async () => {
    const found = await check();
    const events: unknown[] = [];
    await found!.downloadAndInstall((e) => events.push(e));
    expect(calls[1]).toEqual(["updater|download_and_install", { rid: 7 }]);
    expect(events[0]).toEqual({ event: "Started", data: { contentLength: null } });
  });

  it("does not count a failed download as downloaded", async () => {
    const found = await check();
    fakeHost({ "updater|download": () => Promise.reject("signature_invalid") });
    await expect(found!.download()).rejects.toEqual(new HostCallError("signature_invalid"));
    await expect(found!.install()).rejects.toMatchObject({ code: "not_downloaded" });
  });
});
