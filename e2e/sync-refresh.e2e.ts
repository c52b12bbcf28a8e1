import { afterEach, describe, expect, it } from "vitest";
import { DRAFTS_PATH, requests, waitForWordsOnService } from "./harness/deskService";
import { Journey } from "./harness/journey";
import { waitFor } from "./harness/processes";
import { listedDrafts, otherApplication, syncedPoem, waitForDraft, write } from "./harness/writer";
import { activate, theWindowTitled } from "./harness/x11";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

describe("drafts changed on another device", () => {
  it("shows words written on another device once the window gains focus", async () => {
    journey = await Journey.start({ windowManager: true });
    journey.session = await journey.openSignedIn();
    const { localId, id } = await syncedPoem(journey.session, "Morning draft");
    const window = await theWindowTitled(journey.desktop, "Lumeno");
    const hasFocus = () => journey!.session!.execute<boolean>("return document.hasFocus();");

    // The writer switches to another application, and the words change on another device.
    await activate(journey.desktop, await otherApplication(journey.desktop));
    await waitFor("the window to lose focus", async () => ((await hasFocus()) ? undefined : true));
    journey.desk.control.clearLog();
    journey.desk.control.editDraft(id, { text: "Evening revision, from the laptop" });

    // Real focus through X11 and the window manager: the writer coming back to the window.
    await activate(journey.desktop, window);
    const refreshed = await waitForDraft(journey.session, "the other device's words", (d) => d.localId === localId && d.words === "Evening revision, from the laptop");
    expect(refreshed.syncState).toBe("synced");
    expect(requests(journey.desk, "GET", DRAFTS_PATH)).not.toEqual([]);
  });

  it("keeps the writer's words of a draft destroyed on another device, and keeps them as a new draft", async () => {
    journey = await Journey.start();
    journey.session = await journey.openSignedIn();
    const { localId, id } = await syncedPoem(journey.session, "A poem about the sea");
    journey.desk.control.purgeDraft(id);

    await write(journey.session, localId, "A poem about the sea, with gulls now");
    const gone = await waitForDraft(journey.session, "the draft to show as gone", (d) => d.localId === localId && d.serverGoneAt !== null && d.words === "A poem about the sea, with gulls now");
    expect(gone.dirty).toBe(true);

    await journey.session.execute("return window.__lumenoTest.engine().keepAsNew(arguments[0]).then(() => true);", [localId]);
    const newId = await waitForWordsOnService(journey.desk, "A poem about the sea, with gulls now");
    expect(newId).not.toBe(id);
    const kept = await waitForDraft(journey.session, "the kept draft to be synced", (d) => d.id === newId && d.syncState === "synced");
    expect(kept.words).toBe("A poem about the sea, with gulls now");
    expect((await listedDrafts(journey.session)).filter((d) => d.serverGoneAt !== null)).toEqual([]);
  });
});
