import { describe, expect, it } from "vitest";
import { launchApp } from "./harness/app";
import { alive, groupMembers, waitFor } from "./harness/processes";
import { useScene } from "./harness/scene";
import {
  activeWindow,
  clickAt,
  focus,
  minimise,
  pressKey,
  requestClose,
  theWindowTitled,
  typeText,
  viewable,
  watchMaps,
  windowOrigin,
  windowsTitled,
  wmState,
} from "./harness/x11";
import { elementCentre, type Session } from "./harness/webdriver";

const scene = useScene();

/// Starts the application under the driver and waits for the interface to boot.
async function openWithDriver(): Promise<Session> {
  return (await scene.open()).session;
}

describe("the window, read through the driver", () => {
  it("opens the embedded document titled Lumeno, under its security policy, and closes with the session", async () => {
    const session = await openWithDriver();
    expect(await session.title()).toBe("Lumeno");
    expect(await session.execute<string>("return document.getElementById('root') !== null ? 'root' : 'none';")).toBe("root");

    // An inline script the page adds is refused by script-src, and the refusal is the policy's.
    const inline = await session.execute<{ ran: boolean; violated: string[] }>(`
      const violated = [];
      document.addEventListener("securitypolicyviolation", (e) => violated.push(e.effectiveDirective));
      window.__inlineRan = false;
      const script = document.createElement("script");
      script.textContent = "window.__inlineRan = true;";
      document.head.appendChild(script);
      return new Promise((resolve) => setTimeout(() => resolve({ ran: window.__inlineRan, violated }), 300));
    `);
    expect(inline).toEqual({ ran: false, violated: ["script-src-elem"] });

    // A request to another origin is refused by connect-src before any connection is tried.
    const fetched = await session.execute<{ outcome: string; violated: Array<[string, string]> }>(`
      const violated = [];
      document.addEventListener("securitypolicyviolation", (e) => violated.push([e.effectiveDirective, e.blockedURI]));
      const outcome = await fetch("http://127.0.0.1:9/").then(() => "answered", (e) => "refused:" + e.name);
      await new Promise((resolve) => setTimeout(resolve, 300));
      return { outcome, violated };
    `);
    expect(fetched.outcome).toBe("refused:TypeError");
    expect(fetched.violated).toEqual([["connect-src", "http://127.0.0.1:9/"]]);

    await session.delete();
    await waitFor("the window to go", async () => ((await windowsTitled(scene.desktop, "Lumeno", false)).length === 0 ? true : undefined));
  });
});

describe("the binding modules in the real window", () => {
  it("load on first use and reach their facilities through the page bridge", async () => {
    const session = await openWithDriver();
    // The page imports each module by the relative path the script module itself uses, so the
    // module shares the script module's bridge exactly as the interface's own lazy imports do.
    const outcome = await session.execute<{ current: unknown; refused: unknown }>(`
      const main = document.querySelector('script[type="module"]').src;
      const source = await (await fetch(main)).text();
      const load = (name) => {
        const start = source.indexOf("./" + name + "-");
        if (start < 0) throw new Error("the script module does not import " + name);
        return import(new URL(source.slice(start, source.indexOf(".js", start) + 3), main).href);
      };
      const deepLink = await load("deep-link");
      const opener = await load("opener");
      const current = await deepLink.getCurrent();
      const refused = await opener.openUrl("https://elsewhere.invalid/").then(() => "opened", (e) => e.code);
      return { current, refused };
    `);
    // Started by the driver with no link; a page outside the opener's scope is refused.
    expect(outcome).toEqual({ current: null, refused: "url_not_allowed" });
  });
});

describe("real input in the window", () => {
  it("keeps the page when the writer presses F5 or Ctrl+R", async () => {
    const session = await openWithDriver();
    await session.execute(`
      window.__kept = true;
      window.__keys = [];
      document.addEventListener("keydown", (e) => { if (!["Control", "Shift", "Alt", "Meta"].includes(e.key)) window.__keys.push(e.key); });
    `);
    const window = await theWindowTitled(scene.desktop, "Lumeno");
    await focus(scene.desktop, window);
    await pressKey(scene.desktop, "F5");
    await pressKey(scene.desktop, "ctrl+r");
    await pressKey(scene.desktop, "a");
    // "a" comes last: once it has arrived, so have the reload keys before it.
    await waitFor("the keys to reach the page", async () =>
      (await session.execute<string[]>("return window.__keys ?? [];")).includes("a") ? true : undefined);
    expect(await session.execute("return { kept: window.__kept === true, keys: window.__keys };")).toEqual({
      kept: true,
      keys: ["F5", "r", "a"],
    });
  });
});

describe("real input in the window, typed and clicked", () => {
  it("types into a focused field and clicks a button where the writer sees it", async () => {
    const session = await openWithDriver();
    await session.execute(`
      const field = document.createElement("textarea");
      field.id = "probe-field";
      const button = document.createElement("button");
      button.id = "probe-button";
      button.textContent = "Probe";
      button.style.cssText = "position: fixed; left: 300px; top: 200px; width: 120px; height: 40px;";
      window.__clicks = 0;
      button.addEventListener("click", () => window.__clicks++);
      document.body.append(field, button);
    `);
    const window = await theWindowTitled(scene.desktop, "Lumeno");
    const centre = await elementCentre(session, "#probe-button", await windowOrigin(scene.desktop, window));
    await clickAt(scene.desktop, centre.x, centre.y);
    await waitFor("the click", async () => ((await session.execute<number>("return window.__clicks;")) === 1 ? true : undefined));

    await session.execute("document.getElementById('probe-field').focus();");
    await focus(scene.desktop, window);
    await typeText(scene.desktop, "A line, typed.");
    await waitFor("the typed line", async () =>
      (await session.execute<string>("return document.getElementById('probe-field').value;")) === "A line, typed." ? true : undefined);
  });
});

describe("the process, launched on its own", () => {
  it("ends with status 0 when its window is closed, leaving no process", async () => {
    const desktop = await scene.startDesktop({ keyring: true });
    const app = launchApp(desktop);
    const window = await theWindowTitled(desktop, "Lumeno");
    await requestClose(desktop, window);
    expect(await app.exitWithin(20_000)).toEqual({ code: 0, signal: null });
    expect(alive(app.pid)).toBe(false);
    // The web view's helper processes end with it, unprompted.
    await waitFor("the application's helper processes to end", async () => (groupMembers(app.pid).length === 0 ? true : undefined), 15_000);
    expect(await windowsTitled(desktop, "Lumeno", false)).toEqual([]);
  });

  it("comes forward on a second launch while minimised, and the second process exits", async () => {
    const desktop = await scene.startDesktop({ keyring: true, windowManager: true });
    const first = launchApp(desktop);
    const window = await theWindowTitled(desktop, "Lumeno");
    await minimise(desktop, window);
    await waitFor("the window to be minimised", async () => ((await wmState(desktop, window)) === "Iconic" ? true : undefined));

    const second = launchApp(desktop, { args: ["lumeno://auth/callback?code=ignored", "--unknown-extra"] });
    expect((await second.exitWithin(30_000)).code).toBe(0);

    await waitFor("the window to come forward", async () => {
      const normal = (await wmState(desktop, window)) === "Normal";
      const shown = await viewable(desktop, window);
      const focused = (await activeWindow(desktop)) === window;
      return normal && shown && focused ? true : undefined;
    });
    expect(await windowsTitled(desktop, "Lumeno")).toEqual([window]);
    expect(first.running).toBe(true);

    await requestClose(desktop, window);
    expect(await first.exitWithin(20_000)).toEqual({ code: 0, signal: null });
  });

  it("exits with status 101 and one line on standard error when the context cannot be built, with no window", async () => {
    const desktop = await scene.startDesktop();
    const maps = await watchMaps(desktop);
    const app = launchApp(desktop, { env: { LUMENO_TEST_FAIL_CONTEXT: "1" } });
    const exit = await app.exitWithin(30_000);
    await maps.stop();
    expect(exit).toEqual({ code: 101, signal: null });
    expect(app.stderr.endsWith("\n")).toBe(true);
    expect(app.stderr.trimEnd().split("\n")).toHaveLength(1);
    expect(app.stderr.trim()).not.toBe("");
    expect(maps.mapped()).toEqual([]);
  });
});
