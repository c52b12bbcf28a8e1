/// What a key or a click opens over the desk has its script loaded ahead once the desk is idle:
/// quick open (Ctrl+K), the new book dialog (Ctrl+Shift+N) and a gutter line's syllable
/// correction open with real input in the real window, and none of them shows a loading mark.
import { afterEach, describe, expect, it } from "vitest";
import { Journey } from "./harness/journey";
import { waitFor } from "./harness/processes";
import { clickElement, openQuickOpen, syncedPoem, waitForPage } from "./harness/writer";
import { focus, pressKey, theWindowTitled } from "./harness/x11";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

const LINES = ["The tide came in at noon", "and left the harbour bright", "we walked beneath the moon", "and named the boats by light"];

describe("what keys open over the desk", () => {
  it("opens quick open, the new book dialog and a line's syllable correction without a loading mark", async () => {
    journey = await Journey.start();
    const session = await journey.openSignedIn();
    const { localId } = await syncedPoem(session, LINES.join("\n"));
    await session.execute("window.location.hash = arguments[0];", [`#/desk/${localId}`]);
    await waitFor("the gutter's four counts", async () => ((await session.execute<number>("return document.querySelectorAll('.lane__cell').length;")) === 4 ? true : undefined), 60_000);
    // From here on, any loading mark the page shows is counted, however briefly it stands: a
    // part whose script had not been loaded ahead draws one before it shows.
    await session.execute(`
      window.__loadingMarks = 0;
      new MutationObserver(() => {
        if (document.querySelector('[role=status][aria-label^="Loading"]') !== null) window.__loadingMarks += 1;
      }).observe(document.body, { childList: true, subtree: true });
    `);
    await focus(journey.desktop, await theWindowTitled(journey.desktop, "Lumeno"));

    await openQuickOpen(journey.desktop, session);
    await pressKey(journey.desktop, "Escape");
    await waitForPage(session, "quick open closed", "return document.querySelector('[role=dialog]') === null;");

    await pressKey(journey.desktop, "ctrl+shift+n");
    await waitForPage(session, "the new book dialog", "return document.querySelector('[role=dialog][aria-label=\"New book\"]') !== null;");
    await pressKey(journey.desktop, "Escape");
    await waitForPage(session, "the new book dialog closed", "return document.querySelector('[role=dialog]') === null;");

    await clickElement(journey.desktop, session, ".lane__cell button");
    await waitForPage(session, "the syllable correction", "return document.querySelector('[role=dialog][aria-label=\"Correct syllable counts\"]') !== null;");

    expect(await session.execute<number>("return window.__loadingMarks;")).toBe(0);
  });
});
