import { afterEach, describe, expect, it } from "vitest";

import { deliverHostEvent, setHostIpcForTests } from "../../host/bridge";
import { CommandBus } from "../commandBus";
import { buildAppMenu } from "./buildAppMenu";
import { hostMenuPort } from "./hostMenuPort";
import { pageOwnsKey } from "./keyOwnership";
import { menuFailureReporter } from "./menuFailureReport";
import { MenuInstaller } from "./menuInstaller";
import { menuItemsById } from "./menuShape";
import { nothingOpenState, type MenuModel } from "./menuModel";
import { MenuUpdateQueue } from "./menuUpdateQueue";
import type { MenuBuildOptions } from "./pageMenuOptions";
import { installAppMenu, installStartMenu } from "./installAppMenu";

const linux: MenuBuildOptions = { macos: false, production: false, websiteLabel: "desk.example" };

type Call = [string, Record<string, unknown>];

/// A host whose menu facility knows one menu per build, answering its item walks from the model.
function fakeMenuHost(refuse: Record<string, string> = {}) {
  const calls: Call[] = [];
  const built = new Map<number, MenuModel>();
  let nextRid = 7;
  setHostIpcForTests({
    async invoke(name, args) {
      calls.push([name, args]);
      if (name in refuse) throw refuse[name];
      switch (name) {
        case "event|listen":
        case "menu|set_as_app_menu":
        case "menu|set_text":
        case "menu|set_enabled":
        case "menu|set_checked":
        case "resources|close":
          return null;
        case "menu|new": {
          built.set(nextRid, args.items as MenuModel);
          return nextRid++;
        }
        case "menu|items": {
          const model = built.get(args.rid as number) ?? [];
          const nodes = args.id === undefined ? model : findSubmenu(model, args.id as string);
          return nodes.flatMap((n) =>
            n.kind === "submenu"
              ? [{ id: n.id, kind: "submenu" }]
              : n.kind === "item"
                ? [{ id: n.id, kind: n.checked === undefined ? "item" : "check" }]
                : [],
          );
        }
        default:
          throw "not_granted";
      }
    },
  });
  return calls;
}

function findSubmenu(nodes: MenuModel[number]["items"], id: string): MenuModel[number]["items"] {
  for (const n of nodes) {
    if (n.kind !== "submenu") continue;
    if (n.id === id) return n.items;
    const inner = findSubmenu(n.items, id);
    if (inner.length > 0) return inner;
  }
  return [];
}

afterEach(() => setHostIpcForTests(null));

describe("hostMenuPort over the menu facility", () => {
  it("builds in one call, walks every submenu once, and a host click reaches the bus", async () => {
    const calls = fakeMenuHost();
    const reports: string[] = [];
    const report = (e: Error) => void reports.push(e.message);
    const queue = new MenuUpdateQueue(report);
    const installer = new MenuInstaller(hostMenuPort(), queue, report);
    const bus = new CommandBus();
    const ran: string[] = [];
    bus.register({ "quick-open": () => void ran.push("quick-open"), quit: () => void ran.push("quit") });
    const state = nothingOpenState("light");
    installer.submit(bus, buildAppMenu(bus, state, linux));
    await queue.whenIdle();

    const names = calls.map(([name]) => name);
    expect(names.slice(0, 3)).toEqual(["event|listen", "menu|new", "menu|set_as_app_menu"]);
    const submenus = calls
      .filter(([name, args]) => name === "menu|items" && args.id !== undefined)
      .map(([, args]) => args.id);
    expect(submenus).toEqual([
      "menu:File",
      "menu:Export",
      "menu:Edit",
      "menu:View",
      "menu:Sidebar width",
      "menu:Inspector tab",
      "menu:Submit for review",
      "menu:Inspector width",
      "menu:Paper",
      "menu:Window",
      "menu:Help",
    ]);
    expect(reports).toEqual([]);

    deliverHostEvent("menu-event", { rid: 7, id: "quick-open" });
    deliverHostEvent("menu-event", { rid: 99, id: "quit" });
    deliverHostEvent("menu-event", { rid: 7, id: "not-a-command" });
    deliverHostEvent("menu-event", { id: "quit" });
    expect(ran).toEqual(["quick-open"]);
  });

  it("marks the host's keys: only keys the page does not handle itself", async () => {
    const calls = fakeMenuHost();
    const port = hostMenuPort();
    await port.build(buildAppMenu(null, nothingOpenState("light"), linux), () => undefined);
    const sent = calls.find(([name]) => name === "menu|new")![1].items as MenuModel;
    const hostKeys = [...menuItemsById(sent).values()]
      .filter((n) => (n as { hostShortcut?: boolean }).hostShortcut === true)
      .map((n) => `${n.id}=${n.accelerator}`);
    expect(hostKeys).toEqual(["close-window=CmdOrCtrl+W"]);
  });

  it("passes a refusal on, so the installer reports it", async () => {
    fakeMenuHost({ "menu|set_text": "unknown_item" });
    const port = hostMenuPort();
    const menu = await port.build(buildAppMenu(null, nothingOpenState("light"), linux), () => undefined);
    const handles = await port.findItems(menu);
    expect(handles.get("theme-dark")).toEqual({ menu, id: "theme-dark", check: true });
    expect(handles.get("new")?.check).toBe(false);
    await expect(port.setText(handles.get("new")!, "x")).rejects.toMatchObject({ code: "unknown_item" });
  });
});

describe("key ownership", () => {
  it.each([
    ["CmdOrCtrl+N", true],
    ["CmdOrCtrl+Shift+N", true],
    ["CmdOrCtrl+\\", true],
    ["CmdOrCtrl+6", true],
    ["CmdOrCtrl+Shift+H", true],
    ["CmdOrCtrl+B", true],
    ["CmdOrCtrl+I", true],
    ["CmdOrCtrl+Q", false],
    ["CmdOrCtrl+W", false],
    ["CmdOrCtrl+H", false],
    ["Shift+N", false],
  ])("%s is the page's: %s", (accelerator, owned) => {
    expect(pageOwnsKey(accelerator)).toBe(owned);
  });
});

describe("menu failure report", () => {
  it("warns once and records app_error menu_install_failed", () => {
    const warnings: string[] = [];
    const events: unknown[] = [];
    const report = menuFailureReporter({
      warn: (message) => void warnings.push(message),
      record: (event) => void events.push(event),
      now: () => 0,
    });
    report(new Error("a menu update has not finished after 15000 ms"));
    expect(warnings).toEqual(["menu: install failed — a menu update has not finished after 15000 ms"]);
    expect(events).toEqual([
      { event: "app_error", name: "menu_install_failed", fatal: false, area: "menu", ts: "1970-01-01T00:00:00.000Z" },
    ]);
  });
});

describe("outside the shell", () => {
  it("installs nothing and reports nothing", async () => {
    const calls = fakeMenuHost();
    installAppMenu(new CommandBus(), nothingOpenState("light"));
    installStartMenu("dark");
    await Promise.resolve();
    expect(calls).toEqual([]);
  });
});
