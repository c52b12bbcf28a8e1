import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import type { DeskService } from "../dev/desk-service/src/service";
import { appBinary } from "./harness/app";
import { findAccountByEmail } from "../dev/desk-service/src/state";
import { DEMO, startStandIn } from "./harness/deskService";
import { run, startDesktop, type Desktop } from "./harness/desktop";
import { openDriven } from "./harness/page";
import { groupMembers, start, stopEverything, waitFor } from "./harness/processes";
import { reportFailure } from "./harness/failure";
import type { Session } from "./harness/webdriver";
import { keychainToken, waitForSession } from "./harness/writer";

let desk: DeskService | null = null;
let desktop: Desktop | null = null;
let openSession: Session | null = null;

afterEach(async (context) => {
  try {
    if (context.task.result?.state === "fail") await reportFailure(openSession, context.task.name);
  } finally {
    openSession = null;
    await stopEverything();
    await desktop?.stop();
    desktop = null;
    await desk?.close();
    desk = null;
  }
});

/// The URLs the application would have opened in the browser, in order.
function openedUrls(log: string): string[] {
  if (!existsSync(log)) return [];
  return readFileSync(log, "utf8").split("\n").filter((line) => line !== "");
}

/// The browser's part of the hand-over: load the service's page and follow it only as far as
/// the redirect to the application's callback, which a browser would give to the desktop.
async function browserStep(desk: DeskService, url: string): Promise<string> {
  // Reached on the address the stand-in is bound to, whatever name the page used for it.
  const page = new URL(url);
  const reply = await fetch(new URL(`${page.pathname}${page.search}`, desk.url), { redirect: "manual" });
  expect(reply.status).toBe(302);
  const location = reply.headers.get("location");
  expect(location).not.toBeNull();
  return location!;
}

describe("the browser sign-in hand-over", () => {
  it("completes through a lumeno://auth/callback link opened on the desktop, keeping the token in the keychain", async () => {
    desk = await startStandIn();
    desktop = await startDesktop({ keyring: true });
    // Test-hook builds record what they would open in the browser; the driver hands the
    // variable on to the application it launches.
    const openerLog = join(desktop.scratch, "opened-urls.log");
    desktop.env.LUMENO_TEST_OPENER_LOG = openerLog;
    const installed = await run(desktop, "bash", [join(import.meta.dirname, "..", "scripts", "install-desktop-entry.sh"), appBinary()]);
    expect(installed.code).toBe(0);
    // Driven, but keeping the single-instance guard, so the link's launch is forwarded here.
    const { session } = await openDriven(desktop, ["--automation-unique"]);
    openSession = session;
    await waitForSession(session, "signed-out");
    expect(await keychainToken(desktop)).toBeNull();

    await waitFor("the hand-over handle", async () =>
      (await session.execute<boolean>("return window.__lumenoTest.nativeAuth()?.controller.wired === true;")) ? true : undefined);
    const reply = await session.execute<{ method: string; browserUrl: string }>(
      "return window.__lumenoTest.nativeAuth().controller.start('google');",
    );
    expect(reply.method).toBe("google");
    const opened = await waitFor("the service's page to be opened", async () => {
      const urls = openedUrls(openerLog);
      return urls.length > 0 ? urls : undefined;
    });
    expect(opened).toEqual([reply.browserUrl]);
    expect(new URL(reply.browserUrl).port).toBe("3022");

    const handoff = desk.control.latestHandoff();
    expect(handoff).not.toBeNull();
    const link = await browserStep(desk, reply.browserUrl);
    const callback = new URL(link);
    expect(`${callback.protocol}//${callback.host}${callback.pathname}`).toBe("lumeno://auth/callback");
    expect(callback.searchParams.get("code")).toBe(handoff!.code);

    // As on a GNOME desktop, where xdg-open hands the link to GLib's launcher.
    const opener = start("xdg-open", "xdg-open", [link], { env: { ...desktop.env, XDG_CURRENT_DESKTOP: "GNOME" } });
    expect((await opener.exitWithin(30_000)).code).toBe(0);

    await waitForSession(session, "signed-in");
    await waitFor("the forwarded launch to end", async () => (groupMembers(opener.pid).length === 0 ? true : undefined), 20_000);

    const stored = await keychainToken(desktop);
    expect(stored).not.toBeNull();
    const token = [...desk.control.state.sessions.keys()].find((t) => stored!.includes(t));
    expect(token).toBeDefined();
    // The stand-in's browser step signs in its first account, the demo writer.
    const demo = findAccountByEmail(desk.control.state, DEMO.email)!.userId;
    expect(desk.control.state.sessions.get(token!)).toBe(demo);
    const account = await fetch(`${desk.url}/api/v1/desk/account/`, { headers: { authorization: `Bearer ${token}` } });
    expect(account.status).toBe(200);
    expect(await session.execute("return window.__lumenoTest.auth().userId;")).toBe(demo);
    // Only the one page was opened: the callback was not sent on to a browser.
    expect(openedUrls(openerLog)).toEqual([reply.browserUrl]);
  });
});
