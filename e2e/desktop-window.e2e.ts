import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { callHook } from "./harness/page";
import { waitFor } from "./harness/processes";
import { useScene } from "./harness/scene";
import type { Driver, Session } from "./harness/webdriver";
import { focus, moveWindow, pressKey, resizeWindow, theWindowTitled, windowOrigin, windowsTitled } from "./harness/x11";

const scene = useScene();
let openDriver: Driver | null = null;

async function open(): Promise<Session> {
  const { driver, session } = await scene.open();
  openDriver = driver;
  return session;
}

/// Ends the driven session, which closes the window and ends the application, and stops its
/// driver; the desktop, with its data folder, stays for the next launch.
async function close(session: Session): Promise<void> {
  await session.delete();
  scene.watch(null);
  await waitFor("the window to go", async () => ((await windowsTitled(scene.desktop, "Lumeno", false)).length === 0 ? true : undefined));
  await openDriver?.stop();
  openDriver = null;
}

interface Bounds {
  position: { x: number; y: number };
  outer: { width: number; height: number };
  inner: { width: number; height: number };
}

describe("the papers in the real window", () => {
  it("colour the surface, ink and paper by data-desk-theme, an unknown value reading as light", async () => {
    const session = await open();
    const colours = () =>
      session.execute<{ surface: string; ink: string; paper: string }>(
        `const probe = document.createElement("div");
         probe.style.background = "var(--desk-paper)";
         document.body.append(probe);
         const body = getComputedStyle(document.body);
         const result = { surface: body.backgroundColor, ink: body.color, paper: getComputedStyle(probe).backgroundColor };
         probe.remove();
         return result;`,
      );
    const light = { surface: "rgb(244, 245, 248)", ink: "rgb(16, 19, 26)", paper: "rgb(255, 255, 255)" };
    const table: Array<[string, typeof light]> = [
      ["light", light],
      ["dark", { surface: "rgb(14, 16, 21)", ink: "rgb(236, 238, 243)", paper: "rgb(24, 27, 35)" }],
      ["sepia", { surface: "rgb(239, 230, 214)", ink: "rgb(42, 35, 24)", paper: "rgb(251, 245, 233)" }],
      ["midnight-blue", light],
    ];
    for (const [theme, expected] of table) {
      await session.execute(`document.documentElement.setAttribute("data-desk-theme", arguments[0]);`, [theme]);
      // The surface and ink ease into a new paper; what counts is where they settle.
      const settled = async () => {
        const seen = await colours();
        return seen.surface === expected.surface && seen.ink === expected.ink && seen.paper === expected.paper ? seen : undefined;
      };
      await waitFor(`the ${theme} paper`, settled, 5_000).catch(() => undefined);
      expect({ theme, ...(await colours()) }).toEqual({ theme, ...expected });
    }
  });
});

describe("the writing size in the real window", () => {
  it("is 19px outside the middle band of widths and 18px within it", async () => {
    const session = await open();
    await session.execute(`const sheet = document.createElement("div"); sheet.className = "sheet"; sheet.id = "probe-sheet"; document.body.append(sheet);`);

    // The page's width is what the stylesheet sees; the window's inner size is the page's.
    const widen = (width: number) => callHook(session, "setWindowSize", width, 800);
    const sizes: Array<[number, string]> = [[1099, "19px"], [1100, "18px"], [1279, "18px"], [1280, "19px"]];
    for (const [width, expected] of sizes) {
      await widen(width);
      const seen = await waitFor(`the sheet's size at ${width}`, async () => {
        const row = await session.execute<{ width: number; size: string }>(
          `return { width: document.documentElement.clientWidth, size: getComputedStyle(document.getElementById("probe-sheet")).fontSize };`,
        );
        return row.width === width && row.size === expected ? row : undefined;
      }, 10_000);
      expect(seen).toEqual({ width, size: expected });
    }
  });
});

describe("the window's place and size across restarts", () => {
  it("comes back where the writer left it, three launches in a row", async () => {
    let session = await open();
    const moved = { x: 137, y: 91, width: 1024, height: 700 };
    const first = await theWindowTitled(scene.desktop, "Lumeno");
    await resizeWindow(scene.desktop, first, moved.width, moved.height);
    await moveWindow(scene.desktop, first, moved.x, moved.y);
    const prefsFile = join(scene.desktop.env.XDG_DATA_HOME!, "com.lumeno.desktop", "lumeno-prefs.json");
    const stored = await waitFor("the bounds in the preferences file", async () => {
      const bounds = JSON.parse(readFileSync(prefsFile, "utf8")).prefs?.windowBounds;
      return bounds && bounds.x === moved.x && bounds.width === moved.width ? bounds : undefined;
    }, 15_000);
    expect(stored).toEqual(moved);
    const left = await callHook<Bounds>(session, "windowBounds");
    await close(session);

    for (let launch = 1; launch <= 3; launch++) {
      session = await open();
      const back = await waitFor(`the bounds restored on launch ${launch}`, async () => {
        const now = await callHook<Bounds>(session, "windowBounds");
        return now.position.x === moved.x && now.position.y === moved.y ? now : undefined;
      }, 15_000);
      expect({ launch, ...back }).toEqual({ launch, ...left });
      // The X server agrees: the window itself stands where the writer left it.
      expect(await windowOrigin(scene.desktop, await theWindowTitled(scene.desktop, "Lumeno"))).toEqual({ x: moved.x, y: moved.y });
      // Nothing drifted into the file either: what was tracked is what was restored.
      expect(JSON.parse(readFileSync(prefsFile, "utf8")).prefs.windowBounds).toEqual(moved);
      await close(session);
    }
  });
});

describe("Ctrl+S in the real window", () => {
  it("runs save-now exactly once", async () => {
    const session = await open();
    await callHook(session, "countSaveNow");
    await session.execute(`window.__keys = []; window.addEventListener("keydown", (e) => window.__keys.push(e.key));`);
    const window = await theWindowTitled(scene.desktop, "Lumeno");
    await focus(scene.desktop, window);
    await pressKey(scene.desktop, "ctrl+s");
    await pressKey(scene.desktop, "a");
    // "a" comes after Ctrl+S: once it has arrived, every delivery of Ctrl+S has too.
    await waitFor("the keys to reach the page", async () =>
      (await session.execute<string[]>("return window.__keys;")).includes("a") ? true : undefined);
    expect(await callHook(session, "saveNowCount")).toBe(1);
  });
});
