import { describe, expect, it } from "vitest";

import type { WindowBounds } from "./prefs";
import { isShownSomewhere, restoreWindowBounds, trackWindowBounds, type BoundsWindow, type MonitorArea } from "./windowBounds";
import { ManualScheduler } from "./testing/manualScheduler";

const monitor: MonitorArea = { x: 0, y: 0, width: 1920, height: 1080 };
const second: MonitorArea = { x: 1920, y: 0, width: 1280, height: 1024 };

describe("isShownSomewhere", () => {
  it.each<[string, WindowBounds, MonitorArea[], boolean]>([
    ["inside the monitor", { x: 100, y: 100, width: 800, height: 600 }, [monitor], true],
    ["partly off the right edge", { x: 1800, y: 100, width: 800, height: 600 }, [monitor], true],
    ["on the second monitor", { x: 2000, y: 10, width: 800, height: 600 }, [monitor, second], true],
    ["wholly on a monitor no longer connected", { x: 2000, y: 10, width: 800, height: 600 }, [monitor], false],
    ["touching the right edge only", { x: 1920, y: 100, width: 800, height: 600 }, [monitor], false],
    ["touching the bottom edge only", { x: 10, y: 1080, width: 800, height: 600 }, [monitor], false],
    ["touching the left edge from outside", { x: -800, y: 100, width: 800, height: 600 }, [monitor], false],
    ["no monitors reported", { x: 99999, y: 99999, width: 10, height: 10 }, [], true],
  ])("%s", (_name, bounds, monitors, shown) => {
    expect(isShownSomewhere(bounds, monitors)).toBe(shown);
  });
});

function fakeWindow(monitors: MonitorArea[] = [monitor]) {
  const log: string[] = [];
  const listeners: Record<"moved" | "resized", Array<() => void>> = { moved: [], resized: [] };
  let size = { width: 1100, height: 760 };
  let position = { x: 410, y: 160 };
  const win: BoundsWindow = {
    monitors: async () => monitors,
    innerSize: async () => size,
    outerPosition: async () => position,
    setInnerSize: async (width, height) => {
      log.push(`size ${width}x${height}`);
      size = { width, height };
    },
    setOuterPosition: async (x, y) => {
      log.push(`position ${x},${y}`);
      position = { x, y };
    },
    onMoved: async (h) => {
      listeners.moved.push(h);
      return () => (listeners.moved = listeners.moved.filter((l) => l !== h));
    },
    onResized: async (h) => {
      listeners.resized.push(h);
      return () => (listeners.resized = listeners.resized.filter((l) => l !== h));
    },
  };
  const fire = (kind: "moved" | "resized") => listeners[kind].forEach((l) => l());
  return { win, log, fire, listeners, move: (x: number, y: number) => (position = { x, y }) };
}

describe("restoreWindowBounds", () => {
  it("sets the rounded size first, then the position", async () => {
    const { win, log } = fakeWindow();
    await restoreWindowBounds(win, { x: 10.4, y: 20.6, width: 900.5, height: 700.2 });
    expect(log).toEqual(["size 901x700", "position 10,21"]);
  });

  it("leaves the window alone for bounds on no monitor, and for null", async () => {
    const { win, log } = fakeWindow();
    await restoreWindowBounds(win, { x: 5000, y: 5000, width: 900, height: 700 });
    await restoreWindowBounds(win, null);
    expect(log).toEqual([]);
  });

  it("stops quietly at the first failure", async () => {
    const { win, log } = fakeWindow();
    win.setInnerSize = async () => {
      throw new Error("no_window");
    };
    await expect(restoreWindowBounds(win, { x: 1, y: 1, width: 900, height: 700 })).resolves.toBeUndefined();
    expect(log).toEqual([]);
  });
});

describe("trackWindowBounds", () => {
  const settle = () => new Promise((r) => setTimeout(r, 0));

  it("reports once, 300 ms after the last of a burst of moves and resizes", async () => {
    const scheduler = new ManualScheduler();
    const fake = fakeWindow();
    const reports: WindowBounds[] = [];
    trackWindowBounds(fake.win, (b) => reports.push(b), scheduler);
    await settle();
    fake.fire("moved");
    scheduler.advance(200);
    fake.move(30, 40);
    fake.fire("resized");
    scheduler.advance(299);
    await settle();
    expect(reports).toEqual([]);
    scheduler.advance(1);
    await settle();
    expect(reports).toEqual([{ x: 30, y: 40, width: 1100, height: 760 }]);
  });

  it("stopping cancels a pending report and removes both listeners", async () => {
    const scheduler = new ManualScheduler();
    const fake = fakeWindow();
    const reports: WindowBounds[] = [];
    const stop = trackWindowBounds(fake.win, (b) => reports.push(b), scheduler);
    await settle();
    fake.fire("moved");
    stop();
    scheduler.advance(1000);
    await settle();
    expect(reports).toEqual([]);
    expect(fake.listeners.moved.length + fake.listeners.resized.length).toBe(0);
  });

  it("what is reported restores to the same place and size", async () => {
    const scheduler = new ManualScheduler();
    const fake = fakeWindow();
    const reports: WindowBounds[] = [];
    trackWindowBounds(fake.win, (b) => reports.push(b), scheduler);
    await settle();
    fake.move(123, 77);
    fake.fire("moved");
    scheduler.advance(300);
    await settle();
    const restored = fakeWindow();
    await restoreWindowBounds(restored.win, reports[0]!);
    expect(restored.log).toEqual(["size 1100x760", "position 123,77"]);
  });
});
