import { afterEach, describe, expect, it } from "vitest";
import { Journey } from "./harness/journey";
import { waitFor } from "./harness/processes";
import type { Session } from "./harness/webdriver";
import { clickElement, syncedPoem, waitForDraft } from "./harness/writer";
import { focus, pressKey, theWindowTitled, typeText } from "./harness/x11";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

const textOf = (session: Session, selector: string) =>
  session.execute<string | null>("return document.querySelector(arguments[0])?.textContent ?? null;", [selector]);

describe("read aloud in the development flavour", () => {
  it("plays the stand-in's reading of a poem in the real window, and a new reading once the words change", async () => {
    journey = await Journey.start();
    const session = await journey.openSignedIn();
    const { localId } = await syncedPoem(session, "The tide came in at noon\nand left the harbour bare\nof every boat but one");
    // Every refusal of the document's policy is kept, so one against the recording shows.
    await session.execute(`
      window.__violations = [];
      document.addEventListener("securitypolicyviolation", (e) => window.__violations.push(e.effectiveDirective + " " + e.blockedURI));
      window.location.hash = "#/desk/" + encodeURIComponent(arguments[0]);
    `, [localId]);
    await waitFor("the poem's desk", async () =>
      (await session.execute<boolean>("return document.querySelector('.ProseMirror') !== null;")) ? true : undefined);

    // Ctrl+0 opens the inspector; Ctrl+2 turns to its Reports tab.
    await focus(journey.desktop, await theWindowTitled(journey.desktop, "Lumeno"));
    await pressKey(journey.desktop, "ctrl+0");
    await waitFor("the inspector", async () =>
      (await session.execute<boolean>("return document.querySelector('[role=tablist][aria-label=Inspector]') !== null;")) ? true : undefined);
    await pressKey(journey.desktop, "ctrl+2");
    await waitFor("the Read aloud button to be enabled", async () =>
      (await session.execute<boolean>("const b = document.querySelector('.read-aloud__run'); return b !== null && !b.disabled && b.textContent === 'Read aloud';"))
        ? true
        : undefined);

    await clickElement(journey!.desktop, session, ".read-aloud__run");
    await waitFor("the reading to be ready", async () =>
      (await session.execute<boolean>("return document.querySelector('.reading-transport__play') !== null;")) ? true : undefined, 30_000);
    await clickElement(journey!.desktop, session, ".reading-transport__play");

    // The clock moves only as the media element plays the recording it fetched.
    const clock = await waitFor("the reading to play past its first second", async () => {
      const text = await textOf(session, ".reading-transport__clock");
      return text !== null && !text.startsWith("0:00 ") ? text : undefined;
    }, 30_000);
    expect(clock).toMatch(/^0:0[1-9] \/ 0:0[1-9]$/);
    expect(await textOf(session, ".read-aloud__error")).toBeNull();
    expect(await session.execute<string[]>("return window.__violations;")).toEqual([]);
    const recordings = () => new Set(journey!.desk.control.log().filter((r) => r.path.startsWith("/media/audio/") && r.status === 200).map((r) => r.path));
    expect(recordings().size).toBe(1);

    // New words typed into the poem: once they reach the service it has no reading of them, so
    // the section offers a new one while the earlier reading stays on show.
    await clickElement(journey.desktop, session, ".reading-transport__play");
    await clickElement(journey.desktop, session, ".ProseMirror");
    await pressKey(journey.desktop, "ctrl+End");
    await pressKey(journey.desktop, "Return");
    await typeText(journey.desktop, "and the gulls above");
    await waitForDraft(session, "the new line on the service", (d) => d.localId === localId && d.words.endsWith("\nand the gulls above") && d.syncState === "synced");
    await waitFor("the offer of a new reading", async () =>
      (await textOf(session, ".read-aloud__run")) === "Text changed — read again" ? true : undefined, 30_000);
    expect(await session.execute<boolean>("return document.querySelector('.reading-transport__play') !== null;")).toBe(true);

    await clickElement(journey.desktop, session, ".read-aloud__run");
    await waitFor("the new reading to be ready", async () =>
      (await session.execute<boolean>("return document.querySelector('.read-aloud__run') === null && document.querySelector('.reading-transport__play') !== null;"))
        ? true
        : undefined, 30_000);
    await clickElement(journey.desktop, session, ".reading-transport__play");
    await waitFor("the new reading to be fetched", async () => (recordings().size === 2 ? true : undefined), 30_000);
    expect(await textOf(session, ".read-aloud__error")).toBeNull();
  });
});
