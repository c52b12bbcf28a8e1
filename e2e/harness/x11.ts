/// Real input and window inspection on a journey's display, through xdotool and the X11
/// utilities: the driver of this WebKitGTK build sends no input, and window state (minimised,
/// focused, how many windows) is only visible from the X server.
import { join } from "node:path";
import { run, type Desktop } from "./desktop";
import { start, waitFor, type Started } from "./processes";

const helper = join(import.meta.dirname, "x11.py");
// Debian's python, which has python3-xlib; another python on PATH may not.
const python = "/usr/bin/python3";

async function xdotool(desktop: Desktop, args: string[]): Promise<string> {
  const { code, stdout } = await run(desktop, "xdotool", args);
  if (code !== 0) throw new Error(`xdotool ${args.join(" ")} failed (${code})`);
  return stdout;
}

export const typeText = (desktop: Desktop, text: string) => xdotool(desktop, ["type", "--delay", "30", "--", text]);
export const pressKey = (desktop: Desktop, combo: string) => xdotool(desktop, ["key", "--clearmodifiers", combo]);
/// Clicks at a point of the screen. `mousemove --sync` waits for the pointer to move, which never
/// happens when it is already there (a second click on the same button), so it moves only when
/// it has somewhere to go.
export async function clickAt(desktop: Desktop, x: number, y: number): Promise<void> {
  const at = /x:(\d+) y:(\d+)/.exec(await xdotool(desktop, ["getmouselocation"]));
  const there = at !== null && Number(at[1]) === x && Number(at[2]) === y;
  await xdotool(desktop, there ? ["click", "1"] : ["mousemove", "--sync", String(x), String(y), "click", "1"]);
}
/// Gives the window keyboard focus directly (no window manager needed).
export const focus = (desktop: Desktop, window: string) => xdotool(desktop, ["windowfocus", "--sync", window]);
export const activate = (desktop: Desktop, window: string) => xdotool(desktop, ["windowactivate", "--sync", window]);
/// Moves and resizes the X window from outside the application, as a window manager does for
/// a writer dragging it; the application only learns of it through its configure events.
export const moveWindow = (desktop: Desktop, window: string, x: number, y: number) =>
  xdotool(desktop, ["windowmove", "--sync", window, String(x), String(y)]);
export const resizeWindow = (desktop: Desktop, window: string, width: number, height: number) =>
  xdotool(desktop, ["windowsize", "--sync", window, String(width), String(height)]);
export const minimise = (desktop: Desktop, window: string) => xdotool(desktop, ["windowminimize", "--sync", window]);

/// Top-level windows whose title is exactly `title`; visible ones only unless told otherwise.
export async function windowsTitled(desktop: Desktop, title: string, onlyVisible = true): Promise<string[]> {
  const escaped = title.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  const args = ["search", ...(onlyVisible ? ["--onlyvisible"] : []), "--name", `^${escaped}$`];
  // xdotool search exits 1 when nothing matches; that is an answer, not a failure.
  const { code, stdout } = await run(desktop, "xdotool", args);
  if (code !== 0 && code !== 1) throw new Error(`xdotool search failed (${code})`);
  return stdout.split("\n").filter(Boolean);
}

/// Waits until exactly one visible window has the title, and gives it.
export function theWindowTitled(desktop: Desktop, title: string, ms = 60_000): Promise<string> {
  return waitFor(`one visible window titled "${title}"`, async () => {
    const found = await windowsTitled(desktop, title);
    return found.length === 1 ? found[0] : undefined;
  }, ms);
}

/// The ICCCM state of a window: "Normal", "Iconic", "Withdrawn", or null when it has none.
export async function wmState(desktop: Desktop, window: string): Promise<string | null> {
  const { stdout } = await run(desktop, "xprop", ["-id", window, "WM_STATE"]);
  return /window state: (\w+)/.exec(stdout)?.[1] ?? null;
}

/// Whether the window is mapped and visible on the screen.
export async function viewable(desktop: Desktop, window: string): Promise<boolean> {
  const { stdout } = await run(desktop, "xwininfo", ["-id", window]);
  return /Map State: IsViewable/.test(stdout);
}

/// The window the window manager reports active, as a decimal id like xdotool's.
export async function activeWindow(desktop: Desktop): Promise<string | null> {
  const { stdout } = await run(desktop, "xprop", ["-root", "_NET_ACTIVE_WINDOW"]);
  const id = /# (0x[0-9a-f]+)/.exec(stdout)?.[1];
  return id ? String(parseInt(id, 16)) : null;
}

/// Asks the window to close, as its close button would.
export async function requestClose(desktop: Desktop, window: string): Promise<void> {
  const { code } = await run(desktop, python, [helper, "close", window]);
  if (code !== 0) throw new Error(`closing window ${window} failed (${code})`);
}

/// Records every top-level window mapped while it runs.
export async function watchMaps(desktop: Desktop): Promise<{ mapped(): string[]; stop(): Promise<void> }> {
  const watcher: Started = start("x11 map watcher", python, [helper, "watch-maps"], { env: desktop.env });
  await waitFor("the map watcher", async () => (watcher.stdout.startsWith("watching") ? true : undefined), 10_000, 50);
  return {
    mapped: () => watcher.stdout.split("\n").slice(1).filter(Boolean),
    stop: () => watcher.stop(),
  };
}

/// The screen position of a window's top-left corner.
export async function windowOrigin(desktop: Desktop, window: string): Promise<{ x: number; y: number }> {
  const { stdout } = await run(desktop, "xwininfo", ["-id", window]);
  const x = /Absolute upper-left X:\s+(-?\d+)/.exec(stdout)?.[1];
  const y = /Absolute upper-left Y:\s+(-?\d+)/.exec(stdout)?.[1];
  if (x === undefined || y === undefined) throw new Error(`no geometry for window ${window}`);
  return { x: Number(x), y: Number(y) };
}
