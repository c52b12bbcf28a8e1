import { describe, expect, it } from "vitest";
import { callHook } from "./harness/page";
import { waitFor } from "./harness/processes";
import { useScene } from "./harness/scene";
import type { Session } from "./harness/webdriver";
import { waitForPage } from "./harness/writer";
import { focus, pressKey, theWindowTitled, watchMaps } from "./harness/x11";

const scene = useScene();

async function open(): Promise<Session> {
  await scene.startDesktop({ keyring: false });
  return (await scene.open()).session;
}

const runs = (session: Session) => callHook<Record<string, number>>(session, "commandRuns");

describe("the application menu in the real window", () => {
  it("runs every key's command once, whether the page or the menu owns the key", async () => {
    const session = await open();
    await callHook(session, "installCountingMenu", ["save-now", "close-window", "new"]);
    await session.execute(`window.__keys = []; window.addEventListener("keydown", (e) => window.__keys.push(e.key));`);
    await focus(scene.desktop, await theWindowTitled(scene.desktop, "Lumeno"));

    // Ctrl+S is the page's shortcut; Ctrl+W is the menu's, taken before the page sees it.
    await pressKey(scene.desktop, "ctrl+s");
    await pressKey(scene.desktop, "ctrl+w");
    await pressKey(scene.desktop, "a");
    // "a" comes last: once it has arrived, every delivery of the two before it has too.
    const keys = await waitFor("the keys to reach the page", async () => {
      const seen = await session.execute<string[]>("return window.__keys;");
      return seen.includes("a") ? seen : undefined;
    });
    expect(await runs(session)).toEqual({ "save-now": 1, "close-window": 1 });
    expect(keys).toContain("s");
    expect(keys).not.toContain("w");
  });

  it("chooses an item from the menu bar with the keyboard, as a writer can", async () => {
    const session = await open();
    // The screens mount once the gate has claimed the data folder, and may set the application's
    // own menu as they do: the counting menu goes in after them, or theirs replaces it.
    await waitForPage(session, "the screens", "return document.querySelector('[data-session]') !== null;");
    await callHook(session, "installCountingMenu", ["new", "save-now"]);
    await focus(scene.desktop, await theWindowTitled(scene.desktop, "Lumeno"));

    // F10 opens the first menu, File, whose first item is "New…". Return reaches the menu only
    // once the menu's popup is up: on a busy machine a Return pressed at once goes to the page.
    const maps = await watchMaps(scene.desktop);
    await pressKey(scene.desktop, "F10");
    await waitFor("the File menu to open", async () => (maps.mapped().length > 0 ? true : undefined));
    await maps.stop();
    await pressKey(scene.desktop, "Return");
    const seen = await waitFor("the item's command to run", async () => {
      const now = await runs(session);
      return now.new ? now : undefined;
    });
    expect(seen).toEqual({ new: 1 });
  });
});
