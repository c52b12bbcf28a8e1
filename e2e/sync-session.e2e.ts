import { afterEach, describe, expect, it } from "vitest";
import { DEMO } from "./harness/deskService";
import { Journey } from "./harness/journey";
import { alive, waitFor } from "./harness/processes";
import { keychainToken, signIn, waitForSession } from "./harness/writer";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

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
});
