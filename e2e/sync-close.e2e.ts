import { afterEach, describe, expect, it } from "vitest";
import { DRAFT_ITEM_PATH, requests, waitForRequests } from "./harness/deskService";
import { Journey } from "./harness/journey";
import { waitFor } from "./harness/processes";
import { libraryText, syncedPoem, waitForEngine, waitForSession, write } from "./harness/writer";
import { requestClose, theWindowTitled } from "./harness/x11";
import { REQUEST_TIMEOUT_MS } from "../interface/src/writing-core/transport";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

/// Starts the application again over the same data folders and keyring.
async function restart(j: Journey): Promise<void> {
  const session = await j.reopen();
  await waitForSession(session, "signed-in");
  await waitForEngine(session);
}

describe("closing the window straight after writing", () => {
  it("keeps the words in the library file and sends them, at the latest on the next start", async () => {
    journey = await Journey.start();
    journey.session = await journey.openSignedIn();
    const { localId, id } = await syncedPoem(journey.session, "Before the close");
    const window = await theWindowTitled(journey.desktop, "Lumeno");

    await write(journey.session, localId, "The last line, typed as the window closed", { wait: false });
    await requestClose(journey.desktop, window);
    await journey.windowGone();
    await journey.appGone();
    expect(libraryText(journey.desktop)).toContain("The last line, typed as the window closed");

    await restart(journey);
    await waitFor("the words on the service", async () =>
      journey!.desk.control.draft(id)?.body === "The last line, typed as the window closed" ? true : undefined);
  });

  it("still closes about three seconds after the request while saves hang, and sends on the next start", async () => {
    journey = await Journey.start();
    journey.session = await journey.openSignedIn();
    const { localId, id } = await syncedPoem(journey.session, "Before the stall");
    const window = await theWindowTitled(journey.desktop, "Lumeno");
    journey.desk.control.clearLog();
    journey.desk.control.fault({ method: "PUT", path: DRAFT_ITEM_PATH, times: 1_000, action: { kind: "stall" } });

    await write(journey.session, localId, "Words the service never answered");
    const [hanging] = await waitForRequests(journey.desk, "PUT", DRAFT_ITEM_PATH, 1, { answered: false });
    expect(hanging!.status).toBeNull();

    const asked = Date.now();
    await requestClose(journey.desktop, window);
    await journey.windowGone();
    const gone = Date.now();
    await journey.appGone();
    // The close waited out its budget for the hanging save, and went before that save's own
    // deadline could have ended it: the budget, not the request, let the window go. Both bounds
    // are the application's own times, not a guess at how fast this machine is.
    expect(gone - asked).toBeGreaterThanOrEqual(2_500);
    expect(gone - hanging!.at).toBeLessThan(REQUEST_TIMEOUT_MS);
    expect(libraryText(journey.desktop)).toContain("Words the service never answered");

    journey.desk.control.clearFaults();
    await restart(journey);
    await waitFor("the words on the service", async () =>
      journey!.desk.control.draft(id)?.body === "Words the service never answered" ? true : undefined);
    expect(requests(journey.desk, "PUT", DRAFT_ITEM_PATH).some((r) => r.status === 200)).toBe(true);
  });
});
