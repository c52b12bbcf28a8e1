/// Where the writer's keys go on the desk: into the draft the desk reopens at start-up, and never
/// to a control that took focus back on its own.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { requests, waitForRequests } from "./harness/deskService";
import { Journey } from "./harness/journey";
import { waitFor } from "./harness/processes";
import type { Session } from "./harness/webdriver";
import { clickElement, openOnDesk, syncedPoem, waitForPage, waitForReopenedDesk } from "./harness/writer";
import { focus, pressKey, theWindowTitled, typeText } from "./harness/x11";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

function readPrefs(j: Journey): string {
  try {
    return readFileSync(join(j.desktop.env.XDG_DATA_HOME!, "com.lumeno.desktop", "lumeno-prefs.json"), "utf8");
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === "ENOENT") return "";
    throw error;
  }
}

const editorText = (session: Session) => session.execute<string | null>("return document.querySelector('.ProseMirror')?.innerText.trim() ?? null;");

describe("the draft the desk reopens at start-up", () => {
  it("takes the writer's keys without a click", async () => {
    journey = await Journey.start();
    let session = await journey.openSignedIn();
    const { localId } = await syncedPoem(session, "Harbour at dusk");
    await openOnDesk(session, localId, "Harbour at dusk");
    await waitFor("the open draft remembered", async () => (readPrefs(journey!).includes(localId) ? true : undefined));

    await journey.close();
    session = await journey.open();
    await waitForReopenedDesk(session, localId, "Harbour at dusk");

    await focus(journey.desktop, await theWindowTitled(journey.desktop, "Lumeno"));
    await typeText(journey.desktop, " and rain");
    await waitFor("the typed words in the poem", async () => ((await editorText(session))?.endsWith("and rain") ? true : undefined));
    expect(await editorText(session)).toBe("Harbour at dusk and rain");
  });
});

describe("the not-a-poem confirmation", () => {
  it("takes focus when it opens, and leaves it with the writer who comes back to the draft", async () => {
    journey = await Journey.start();
    const session = await journey.openSignedIn();
    const rater = /^\/api\/v1\/desk\/drafts\/\d+\/tools\/poem-rater\/$/;
    const { localId } = await syncedPoem(session, "The tide is out.\nThe boats are dry.");
    journey.desk.control.fault({ method: "POST", path: rater, action: { kind: "status", status: 422, code: "not_poem_like" } });
    await openOnDesk(session, localId, "The boats are dry.");
    await focus(journey.desktop, await theWindowTitled(journey.desktop, "Lumeno"));
    if (!(await session.execute<boolean>("return document.querySelector('[role=tablist][aria-label=Inspector]') !== null;"))) await pressKey(journey.desktop, "ctrl+0");
    await pressKey(journey.desktop, "ctrl+2");
    await waitForPage(session, "the Rate cell", "return document.querySelector('[data-tool-key=poem-rater]') !== null;");
    await clickElement(journey.desktop, session, "[data-tool-key=poem-rater]");
    await waitForPage(session, "the confirmation, focused", "return document.activeElement?.textContent === 'Rate it anyway';");
    await waitForRequests(journey.desk, "POST", rater, 1);

    // Home, and back to the draft by its row: the confirmation is still open, and a Space the
    // writer presses reaches the page without sending the rating again.
    await session.execute("window.location.hash = '#/';");
    await waitForPage(session, "the poem's row at home", "return [...document.querySelectorAll('.home-row__main')].some((b) => b.textContent.includes('The tide is out.'));");
    await session.execute("[...document.querySelectorAll('.home-row__main')].find((b) => b.textContent.includes('The tide is out.')).setAttribute('data-journey', 'poem');");
    await clickElement(journey.desktop, session, "[data-journey=poem]");
    await waitForPage(session, "the confirmation on the desk again", "return [...document.querySelectorAll('button')].some((b) => b.textContent === 'Rate it anyway');");
    await session.execute("window.__keys = []; document.addEventListener('keyup', (e) => window.__keys.push(e.key), true);");
    await pressKey(journey.desktop, "space");
    await waitForPage(session, "the Space to reach the page", "return window.__keys.includes(' ');");
    // A Space on the confirmation would have started the run at once: its cell would be running
    // and the confirmation gone.
    expect(await session.execute<string | null>("return document.activeElement?.textContent ?? null;")).not.toBe("Rate it anyway");
    expect(await session.execute<boolean>("return [...document.querySelectorAll('button')].some((b) => b.textContent === 'Rate it anyway');")).toBe(true);
    expect(requests(journey.desk, "POST", rater)).toHaveLength(1);
  });
});
