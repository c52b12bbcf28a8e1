import { afterEach, describe, expect, it } from "vitest";
import { DEMO, DRAFT_ITEM_PATH, requests, waitForRequests } from "./harness/deskService";
import { Journey } from "./harness/journey";
import { alive, waitFor } from "./harness/processes";
import { elementCentre, type Session } from "./harness/webdriver";
import { keychainToken, signIn, syncedPoem, waitForSession, write } from "./harness/writer";
import { clickAt, focus, theWindowTitled, windowOrigin } from "./harness/x11";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

/// Clicks the page element matching `selector` with the real pointer.
async function click(j: Journey, session: Session, selector: string): Promise<void> {
  const window = await theWindowTitled(j.desktop, "Lumeno");
  const centre = await elementCentre(session, selector, await windowOrigin(j.desktop, window));
  await clickAt(j.desktop, centre.x, centre.y);
}

/// The text of the element matching `selector`, or null while there is none.
const textOf = (session: Session, selector: string) =>
  session.execute<string | null>("return document.querySelector(arguments[0])?.textContent ?? null;", [selector]);

/// The session tokens the stand-in currently honours.
const liveTokens = (j: Journey) => [...j.desk.control.state.sessions.keys()];

describe("the session kept in the keychain", () => {
  it("stores the token on sign-in, reads it back signed in after a restart, and clears it on sign-out", async () => {
    journey = await Journey.start();
    const session = await journey.open();
    await waitForSession(session, "signed-out");
    expect(await keychainToken(journey.desktop)).toBeNull();

    await signIn(session, DEMO.email, DEMO.password);
    const stored = await keychainToken(journey.desktop);
    expect(stored).not.toBeNull();
    const token = liveTokens(journey).find((t) => stored!.includes(t));
    expect(token).toBeDefined();

    await journey.close();
    const restarted = await journey.open();
    await waitForSession(restarted, "signed-in");
    expect(await keychainToken(journey.desktop)).toBe(stored);

    await restarted.execute("return window.__lumenoTest.auth().signOut();");
    await waitForSession(restarted, "signed-out");
    expect(await keychainToken(journey.desktop)).toBeNull();
    // The service was told too: the old token no longer opens anything.
    await waitFor("the service to end the session", async () => (liveTokens(journey!).includes(token!) ? undefined : true));

    await journey.close();
    await waitForSession(await journey.open(), "signed-out");

    // Nothing of the journey outlives it: display, bus, keyring, driver, application, web view.
    const pids = journey.processIds();
    expect(pids.every(alive)).toBe(true);
    await journey.stop(null);
    journey = null;
    await waitFor("every process of the journey to end", async () => (pids.filter(alive).length === 0 ? true : undefined), 10_000, 50);
  });

  it("returns to signed out when the service refuses the live token", async () => {
    journey = await Journey.start();
    const session = await journey.openSignedIn();
    expect(await keychainToken(journey.desktop)).not.toBeNull();

    // The first pull after start may still be out; a refresh would share it, and it was asked
    // before the session expired. Expire only once it has ended.
    await waitFor("the first pull to end", async () =>
      (await session.execute<boolean>("const e = window.__lumenoTest.engine(); return e.lastPullAt !== null && !e.refreshing;")) ? true : undefined);
    journey.desk.control.expireSessions(DEMO.email);
    // Any other request may meet the refusal first and sign out, taking the engine with it.
    await session.execute("return window.__lumenoTest.engine()?.refresh();");
    await waitForSession(session, "signed-out");
    await waitFor("the keychain entry to go", async () => ((await keychainToken(journey!.desktop)) === null ? true : undefined));
  });

  it("keeps the sign-out question open with its note while saves are refused, and signs out anyway when asked", async () => {
    journey = await Journey.start();
    const session = await journey.openSignedIn();
    const { localId } = await syncedPoem(session, "Before the outage");
    journey.desk.control.fault({ method: "PUT", path: DRAFT_ITEM_PATH, times: 1_000, action: { kind: "status", status: 503 } });
    await write(session, localId, "Words still waiting");
    await waitForRequests(journey.desk, "PUT", DRAFT_ITEM_PATH, 1);
    await focus(journey.desktop, await theWindowTitled(journey.desktop, "Lumeno"));

    await click(journey, session, ".sidebar__foot .text-button");
    await waitFor("the sign-out question", async () => (await textOf(session, ".sign-out-confirmation")) ?? undefined);
    const refusedBefore = requests(journey.desk, "PUT", DRAFT_ITEM_PATH).length;
    // "Sync first" is the question's first button.
    await click(journey, session, ".sign-out-confirmation__actions .btn");
    const note = await waitFor("the could-not-be-reached note", async () => (await textOf(session, ".sign-out-confirmation .error-line")) ?? undefined);
    expect(note).toContain("Lumeno could not be reached just now");
    // The flush did try the service, which refused again; the writer is still signed in.
    expect(requests(journey.desk, "PUT", DRAFT_ITEM_PATH).length).toBeGreaterThan(refusedBefore);
    expect(await session.execute<boolean>("return document.querySelector(\"[data-session='signed-in']\") !== null;")).toBe(true);

    // "Sign out anyway" is the second.
    await click(journey, session, ".sign-out-confirmation__actions .btn:nth-of-type(2)");
    await waitForSession(session, "signed-out");
  });
});
