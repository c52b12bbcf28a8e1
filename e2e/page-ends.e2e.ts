import { afterEach, describe, expect, it } from "vitest";
import { DRAFTS_PATH, requests, waitForRequests } from "./harness/deskService";
import { Journey } from "./harness/journey";
import { groupMembers, readProcFile, waitFor } from "./harness/processes";
import { requestClose, theWindowTitled } from "./harness/x11";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

/// The processes the driver launched, by name (the kernel cuts a name to 15 characters).
function launched(j: Journey, name: string): number[] {
  return groupMembers(j.driver.process.pid).filter((pid) => (readProcFile(pid, "comm") ?? "").trim() === name);
}

const webProcess = (j: Journey) => launched(j, "WebKitWebProces")[0];

/// Ends the page's web process as a crash would, and waits until it has gone.
async function endThePage(j: Journey): Promise<number> {
  const pid = await waitFor("the page's web process", async () => webProcess(j));
  process.kill(pid, "SIGKILL");
  await waitFor("the web process to end", async () => (groupMembers(j.driver.process.pid).includes(pid) ? undefined : true));
  return pid;
}

// The driver's session ends with the web process it drove, so what follows is read from the
// processes, the window and the stand-in service, as a writer's machine would show it.
describe("the page's web process ending", () => {
  it("loads the page again once, gives way to a message the second time, and closes when asked", async () => {
    journey = await Journey.start();
    await journey.openSignedIn();
    const window = await theWindowTitled(journey.desktop, "Lumeno");
    // The first page's own listing must not pass for the second's: the second page's process is
    // only known to be running, rather than still starting, once it has asked for the drafts. A
    // process ended while it starts takes the whole application down inside WebKit, which is not
    // what this journey is about.
    await waitForRequests(journey.desk, "GET", DRAFTS_PATH);

    // The page comes back by itself and, signed in from the keychain, lists the drafts again.
    const first = await endThePage(journey);
    journey.desk.control.clearLog();
    await waitFor("the page, loaded again, to list the drafts", async () =>
      requests(journey!.desk, "GET", DRAFTS_PATH).some((r) => r.status === 200) ? true : undefined, 60_000);
    expect(webProcess(journey)).not.toBe(first);
    expect(launched(journey, "lumeno")).toHaveLength(1);
    // The application says why on standard error (the driver passes on what it launched wrote).
    expect(journey.driver.process.stderr).toContain("lumeno: the page's web process crashed; loading the page again\n");

    // Straight after, it ends again: the window stays, with a plain message in place of a page.
    await endThePage(journey);
    expect(await theWindowTitled(journey.desktop, "Lumeno")).toBe(window);
    expect(launched(journey, "lumeno")).toHaveLength(1);
    await waitFor("the application to say the page gave up", async () =>
      journey!.driver.process.stderr.includes("lumeno: the page's web process crashed again; showing a message instead\n") ? true : undefined);

    // Nothing holds the close request any more: the window closes and the process ends.
    await requestClose(journey.desktop, window);
    await journey.appGone();
    await journey.windowGone();
  });
});
