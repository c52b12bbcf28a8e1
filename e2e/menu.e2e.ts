import { afterEach, describe, expect, it } from "vitest";
import { startDesktop, type Desktop } from "./harness/desktop";
import { callHook, openDriven } from "./harness/page";
import { stopEverything, waitFor } from "./harness/processes";
import { keepScreenshot, type Session } from "./harness/webdriver";
import { focus, pressKey, theWindowTitled } from "./harness/x11";

let desktop: Desktop | null = null;
let openSession: Session | null = null;

afterEach(async (context) => {
  if (context.task.result?.state === "fail" && openSession) await keepScreenshot(openSession, context.task.name);
  openSession = null;
  await stopEverything();
  await desktop?.stop();
  desktop = null;
});

async function open(): Promise<Session> {
  desktop ??= await startDesktop({ keyring: false });
  const { session } = await openDriven(desktop);
  openSession = session;
  return session;
}

const runs = (session: Session) => callHook<Record<string, number>>(session, "commandRuns");

describe("the application menu in the real window", () => {
  it("runs every key's command once, whether the page or the menu owns the key", async () => {
    const session = await open();
    await callHook(session, "installCountingMenu", ["save-now", "close-window", "new"]);
    await session.execute(`window.__keys = []; window.addEventListener("keydown", (e) => window.__keys.push(e.key));`);
    await focus(desktop!, await theWindowTitled(desktop!, "Lumeno"));

    // Ctrl+S is the page's shortcut; Ctrl+W is the menu's, taken before the page sees it.
    await pressKey(desktop!, "ctrl+s");
    await pressKey(desktop!, "ctrl+w");
    await pressKey(desktop!, "a");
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
    await callHook(session, "installCountingMenu", ["new", "save-now"]);
    await focus(desktop!, await theWindowTitled(desktop!, "Lumeno"));

    // F10 opens the first menu, File, whose first item is "New…".
    await pressKey(desktop!, "F10");
    await pressKey(desktop!, "Return");
    const seen = await waitFor("the item's command to run", async () => {
      const now = await runs(session);
      return now.new ? now : undefined;
    });
    expect(seen).toEqual({ new: 1 });
  });
});
