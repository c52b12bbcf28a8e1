import { afterEach, describe, expect, it } from "vitest";
import { DRAFT_ITEM_PATH, DRAFTS_PATH, requests, waitForRequests } from "./harness/deskService";
import { Journey } from "./harness/journey";
import { sleep, waitFor } from "./harness/processes";
import { createPoem, libraryText, setPageOnline, syncedPoem, waitForDraft, write } from "./harness/writer";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

/// Longer than the autosave delay: a send that was going to start has started by then.
const AUTOSAVE_SETTLED_MS = 1_500;

describe("sending drafts through the engine in the real window", () => {
  it("keeps a draft written offline on this device and sends it exactly once when back online", async () => {
    journey = await Journey.start();
    const session = await journey.openSignedIn();
    journey.desk.control.clearLog();

    await setPageOnline(session, false);
    const localId = await createPoem(session);
    await write(session, localId, "Written on a train\nwith no signal");
    await waitFor("the words in the library file", async () => (libraryText(journey!.desktop).includes("Written on a train") ? true : undefined));
    await sleep(AUTOSAVE_SETTLED_MS);
    expect(requests(journey.desk, "POST", DRAFTS_PATH)).toEqual([]);
    expect((await waitForDraft(session, "the waiting draft", (d) => d.localId === localId)).syncState).toBe("pending");

    await setPageOnline(session, true);
    const sent = await waitForDraft(session, "the draft to be sent", (d) => d.localId === localId && d.syncState === "synced");
    expect(journey.desk.control.draft(sent.id!)?.body).toBe("Written on a train\nwith no signal");
    await sleep(AUTOSAVE_SETTLED_MS);
    const creates = requests(journey.desk, "POST", DRAFTS_PATH);
    expect(creates.map((c) => c.status)).toEqual([201]);
  });

  it("retries a save the service answered 503 about a second later, with the same operation id", async () => {
    journey = await Journey.start();
    journey.session = await journey.openSignedIn();
    const { localId, id } = await syncedPoem(journey.session, "First light");
    journey.desk.control.clearLog();
    journey.desk.control.fault({ method: "PUT", path: DRAFT_ITEM_PATH, times: 1, action: { kind: "status", status: 503 } });

    await write(journey.session, localId, "First light, and then the rain");
    const saves = await waitForRequests(journey.desk, "PUT", DRAFT_ITEM_PATH, 2);
    expect(saves.map((s) => s.status)).toEqual([503, 200]);
    const [refused, retried] = saves as [(typeof saves)[0], (typeof saves)[0]];
    expect((retried.body as { opId: string }).opId).toBe((refused.body as { opId: string }).opId);
    // The retry waited its first step; that it was the first and not a later one shows in the
    // count above (one refusal, one retry of the same operation). The ladder's exact steps are
    // pinned by the engine's tests on a hand-driven clock: on a loaded machine the wall-clock
    // gap only grows, so an upper bound here would measure the machine, not the engine.
    expect(retried.at - refused.at).toBeGreaterThanOrEqual(900);
    await waitForDraft(journey.session, "the retried save to settle", (d) => d.localId === localId && d.syncState === "synced");
    expect(journey.desk.control.draft(id)?.body).toBe("First light, and then the rain");
  });

  it("keeps both sides when the service answers a save with a conflict", async () => {
    journey = await Journey.start();
    journey.session = await journey.openSignedIn();
    const { localId, id } = await syncedPoem(journey.session, "The shared opening");
    journey.desk.control.editDraft(id, { text: "Their ending, from the other desk" });

    await write(journey.session, localId, "My ending, from this desk");
    const kept = await waitForDraft(journey.session, "the conflict", (d) => d.localId === localId && d.syncState === "conflict");
    expect(kept.conflict?.server).toBe("Their ending, from the other desk");
    expect(kept.conflict?.mine).toBe("My ending, from this desk");
    // Neither side is lost: the service still has its words, this device keeps the writer's.
    expect(journey.desk.control.draft(id)?.body).toBe("Their ending, from the other desk");
    await waitFor("both sides in the library file", async () => {
      const text = libraryText(journey!.desktop);
      return text.includes("My ending, from this desk") && text.includes("Their ending, from the other desk") ? true : undefined;
    });
  });
});
