import { describe, expect, it } from "vitest";

import { CommandBus } from "../commandBus";
import { COMMAND_IDS, type CommandId } from "../commandIds";
import { ManualScheduler } from "../testing/manualScheduler";
import { buildAppMenu, buildStartMenu } from "./buildAppMenu";
import { MenuInstaller } from "./menuInstaller";
import { nothingOpenState, type MenuState } from "./menuModel";
import { MENU_STALL_MS, MenuUpdateQueue } from "./menuUpdateQueue";
import type { MenuBuildOptions } from "./pageMenuOptions";
import { FakeMenuPort } from "./testing/fakeMenuPort";

const linux: MenuBuildOptions = { macos: false, production: false, websiteLabel: "desk.example" };
const mac: MenuBuildOptions = { ...linux, macos: true };

const signedIn: MenuState = {
  ...nothingOpenState("light"),
  hasOpenDocument: true,
  newItems: { newPoem: true, newStory: true, newProject: true },
  gutter: { on: false, enabled: true, rhymeColours: { on: false, enabled: false }, scansionLine: false },
};

function setup(options: MenuBuildOptions = linux) {
  const port = new FakeMenuPort();
  const reports: string[] = [];
  const timers = new ManualScheduler();
  const report = (error: Error) => void reports.push(error.message);
  const queue = new MenuUpdateQueue(report, timers);
  const installer = new MenuInstaller(port, queue, report);
  const bus = new CommandBus();
  const ran: CommandId[] = [];
  bus.register(Object.fromEntries(COMMAND_IDS.map((id) => [id, () => void ran.push(id)])));
  const install = (state: MenuState, withBus: CommandBus | null = bus) =>
    installer.submit(withBus, buildAppMenu(withBus, state, options));
  /// The trace of native calls made since the last look.
  const calls = async () => {
    await queue.whenIdle();
    return port.trace.splice(0);
  };
  return { port, reports, timers, queue, installer, bus, ran, install, calls };
}

describe("MenuInstaller: rebuild only when the shape changes", () => {
  it("the first install builds, shows and finds the items once; an unchanged state costs no native call", async () => {
    const t = setup();
    t.install(signedIn);
    expect(await t.calls()).toEqual(["build#1", "app#1", "find#1"]);
    t.install(signedIn);
    t.install({ ...signedIn });
    expect(await t.calls()).toEqual([]);
    expect(t.installer.installed?.shape).toContain("S(menu:File)");
  });

  it("opening the inspector is one text update, no rebuild", async () => {
    const t = setup();
    t.install(signedIn);
    await t.calls();
    t.install({ ...signedIn, inspectorOpen: true });
    expect(await t.calls()).toEqual(["text:inspector=Hide Inspector"]);
    expect(t.port.shown("inspector")?.text).toBe("Hide Inspector");
  });

  it("going offline changes only enabled states", async () => {
    const t = setup();
    t.install(signedIn);
    await t.calls();
    t.install({ ...signedIn, newItems: { ...signedIn.newItems, newProject: false } });
    expect(await t.calls()).toEqual(["enabled:new-project=false"]);
  });

  it("a handler leaving the bus greys its item out in place", async () => {
    const t = setup();
    const remove = t.bus.register({ "go-arc": () => undefined });
    const state = { ...signedIn, regions: { progress: false, arc: true } };
    t.install(state);
    await t.calls();
    expect(t.port.shown("go-arc")?.enabled).toBe(true);
    remove();
    const bare = new CommandBus();
    t.install(state, bare);
    const trace = await t.calls();
    expect(trace.every((c) => c.startsWith("enabled:") && c.endsWith("=false"))).toBe(true);
    expect(trace).toContain("enabled:go-arc=false");
  });

  it("other systems: the start menu has the application menu's shape, so signing in updates in place", async () => {
    const t = setup();
    t.installer.submit(null, buildAppMenu(null, nothingOpenState("sepia"), linux));
    await t.calls();
    t.install({ ...signedIn, theme: "sepia" });
    const trace = await t.calls();
    expect(trace.filter((c) => c.startsWith("build") || c.startsWith("app"))).toEqual([]);
    expect(trace).toContain("enabled:new=true");
    expect(trace).toContain("enabled:bold=true");
  });

  it("macOS: signing in replaces the start menu in one rebuild, signing out does the reverse", async () => {
    const t = setup(mac);
    t.installer.submit(null, buildStartMenu(mac));
    expect(await t.calls()).toEqual(["build#1", "app#1", "find#1"]);
    t.install(signedIn);
    expect(await t.calls()).toEqual(["build#2", "app#2", "release#1", "find#2"]);
    t.installer.submit(null, buildStartMenu(mac));
    expect(await t.calls()).toEqual(["build#3", "app#3", "release#2", "find#3"]);
  });
});

describe("MenuInstaller: clicks", () => {
  it('choosing "Dark" runs theme-dark; the marks end on Dark alone though the native item toggled itself', async () => {
    const t = setup();
    t.install(signedIn);
    await t.calls();
    t.bus.register({ "theme-dark": () => t.install({ ...signedIn, theme: "dark" }) }, 1);
    t.port.click("theme-dark");
    await t.calls();
    const marks = ["theme-light", "theme-dark", "theme-sepia"].map((id) => t.port.shown(id)?.checked);
    expect(marks).toEqual([false, true, false]);
  });

  it("a check item whose command changes nothing gets its model mark back", async () => {
    const t = setup();
    t.install(signedIn);
    await t.calls();
    t.port.click("toggle-gutter");
    expect(t.ran).toEqual(["toggle-gutter"]);
    expect(await t.calls()).toEqual(["checked:toggle-gutter=false"]);
    expect(t.port.shown("toggle-gutter")?.checked).toBe(false);
  });

  it("a plain item runs its command on the bus of the latest install and submits nothing", async () => {
    const t = setup();
    t.install(signedIn);
    await t.calls();
    const later = new CommandBus();
    const ranLater: string[] = [];
    later.register({ "quick-open": () => void ranLater.push("quick-open") });
    t.install(signedIn, later);
    await t.calls();
    t.port.click("quick-open");
    expect(ranLater).toEqual(["quick-open"]);
    expect(t.ran).toEqual([]);
    expect(await t.calls()).toEqual([]);
  });

  it("the start menu's items run nothing", async () => {
    const t = setup();
    t.installer.submit(null, buildAppMenu(null, nothingOpenState("light"), linux));
    await t.calls();
    t.port.click("theme-light");
    expect(t.ran).toEqual([]);
    expect(await t.calls()).toEqual(["checked:theme-light=true"]);
  });
});

describe("MenuInstaller: failures", () => {
  it("a refused native call is reported; the next install repairs what was not applied", async () => {
    const t = setup();
    t.install(signedIn);
    await t.calls();
    t.port.failNext.add("setText");
    t.install({ ...signedIn, inspectorOpen: true, openDocumentArchived: true });
    expect(await t.calls()).toEqual([]);
    expect(t.reports).toEqual(["setText refused"]);
    t.install({ ...signedIn, inspectorOpen: true, openDocumentArchived: true });
    expect(await t.calls()).toEqual(["text:archive-poem=Restore", "text:inspector=Hide Inspector"]);
  });

  it("a menu that could not be shown is let go and built again next time", async () => {
    const t = setup();
    t.port.failNext.add("setAsAppMenu");
    t.install(signedIn);
    expect(await t.calls()).toEqual(["build#1", "release#1"]);
    expect(t.reports).toEqual(["setAsAppMenu refused"]);
    expect(t.installer.installed).toBeNull();
    t.install(signedIn);
    expect(await t.calls()).toEqual(["build#2", "app#2", "find#2"]);
  });

  it("fewer native items than model items is reported, and the found ones are still updated", async () => {
    const t = setup();
    t.port.hidden.add("bold");
    t.install(signedIn);
    await t.calls();
    const total = 44;
    expect(t.reports).toEqual([`found ${total - 1} of ${total} menu items to update`]);
    t.install({ ...signedIn, inspectorOpen: true, hasOpenDocument: false });
    const trace = await t.calls();
    expect(trace).toContain("text:inspector=Hide Inspector");
    expect(trace.some((c) => c.includes(":bold="))).toBe(false);
  });
});

describe("menuUpdateQueue", () => {
  it("twenty state changes at once make the running install plus one more", async () => {
    const t = setup();
    t.install(signedIn);
    await t.calls();
    for (let i = 0; i < 20; i += 1) t.install({ ...signedIn, inspectorOpen: i % 2 === 0, pinVersion: i === 19 });
    // The first runs alone; the last replaced the eighteen between them.
    expect(await t.calls()).toEqual([
      "text:inspector=Hide Inspector",
      "enabled:pin-version=true",
      "text:inspector=Inspector",
    ]);
  });

  it("a hanging install reports the stall once after 15,000 ms; later installs wait behind it", async () => {
    const t = setup();
    t.port.hold.add("build");
    t.install(signedIn);
    t.install({ ...signedIn, inspectorOpen: true });
    t.timers.advance(MENU_STALL_MS - 1);
    expect(t.reports).toEqual([]);
    t.timers.advance(1);
    t.timers.advance(MENU_STALL_MS * 2);
    expect(t.reports).toEqual(["a menu update has not finished after 15000 ms"]);
    expect(t.port.trace).toEqual([]);
    t.port.hold.clear();
    t.port.releaseHeld();
    expect(await t.calls()).toEqual(["build#1", "app#1", "find#1", "text:inspector=Hide Inspector"]);
    expect(t.timers.pending).toBe(0);
  });

  it("a failing task does not stop the queue", async () => {
    const reports: string[] = [];
    const queue = new MenuUpdateQueue((e) => void reports.push(e.message), new ManualScheduler());
    const ran: string[] = [];
    queue.submit(async () => {
      throw new Error("broken");
    });
    await queue.whenIdle();
    queue.submit(async () => void ran.push("next"));
    await queue.whenIdle();
    expect(reports).toEqual(["broken"]);
    expect(ran).toEqual(["next"]);
  });
});
