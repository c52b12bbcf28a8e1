import { afterEach, describe, expect, it } from "vitest";
import { DEMO, waitForWordsOnService } from "./harness/deskService";
import { Journey } from "./harness/journey";
import { waitFor } from "./harness/processes";
import type { Session } from "./harness/webdriver";
import { clickElement, waitForSession } from "./harness/writer";
import { focus, pressKey, theWindowTitled, typeText } from "./harness/x11";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

/// Puts the caret in a field (the driver can focus, not type) and types into it with the real keyboard.
async function typeInto(session: Session, selector: string, text: string): Promise<void> {
  await session.execute("document.querySelector(arguments[0]).focus();", [selector]);
  await typeText(journey!.desktop, text);
  await waitFor(`${selector} to hold what was typed`, async () =>
    (await session.execute<string>("return document.querySelector(arguments[0]).value;", [selector])) === text ? true : undefined);
}

const shown = (session: Session, selector: string) =>
  waitFor(`${selector} to show`, async () =>
    (await session.execute<boolean>("const el = document.querySelector(arguments[0]); return el !== null && el.getClientRects().length > 0;", [selector]))
      ? true
      : undefined);

const routeOf = (session: Session) => session.execute<string>("return window.location.hash;");

/// The inspector's tab labels, without their "Soon" or "Running" marks.
const inspectorTabs = (session: Session) =>
  session.execute<string[]>(
    "return [...document.querySelectorAll('[role=tablist][aria-label=Inspector] [role=tab]')].map((tab) => tab.firstChild?.textContent ?? '');",
  );

describe("writing in the app shell", () => {
  it("signs in on the sign-in screen, starts a poem from the keyboard and sends its first line", async () => {
    journey = await Journey.start();
    const session = await journey.open();
    await waitForSession(session, "signed-out");
    await focus(journey.desktop, await theWindowTitled(journey.desktop, "Lumeno"));

    await shown(session, "input[type=email]");
    await typeInto(session, "input[type=email]", DEMO.email);
    await typeInto(session, "input[type=password]", DEMO.password);
    await pressKey(journey.desktop, "Return");

    await waitForSession(session, "signed-in");
    await shown(session, "[data-new-button]");
    expect(await routeOf(session)).toBe("#/");

    // Ctrl+N opens the New menu at the New button; its first item, "Poem", has focus.
    await pressKey(journey.desktop, "ctrl+n");
    await shown(session, "[role=menu]");
    await pressKey(journey.desktop, "Return");
    const route = await waitFor("the new poem's desk", async () => {
      const hash = await routeOf(session);
      return hash.startsWith("#/desk/") ? hash : undefined;
    });

    // The new poem's title takes focus first; the writer then clicks into the body.
    await waitFor("the title to take focus", async () =>
      (await session.execute<boolean>("return document.activeElement?.matches('.writing__title') ?? false;")) ? true : undefined);
    await clickElement(journey!.desktop, session, ".ProseMirror");
    await waitFor("the caret in the body", async () =>
      (await session.execute<boolean>("return document.activeElement?.closest('.ProseMirror') != null;")) ? true : undefined);
    await typeText(journey.desktop, "The tide came in at noon");

    const id = await waitForWordsOnService(journey.desk, "The tide came in at noon");
    expect(journey.desk.control.draft(id)?.kind).toBe("poem");
    expect(await routeOf(session)).toBe(route);

    // Ctrl+0 opens the inspector beside the poem with its six tabs; Ctrl+5 turns to Revisions;
    // Ctrl+0 again closes it.
    await pressKey(journey.desktop, "ctrl+0");
    await shown(session, "[role=tablist][aria-label=Inspector]");
    expect(await inspectorTabs(session)).toEqual(["Workshop", "Reports", "Craft", "Scaffold", "Revisions", "Share"]);
    await pressKey(journey.desktop, "ctrl+5");
    await waitFor("the Revisions tab to be chosen", async () =>
      (await session.execute<string | null>(
        "return document.querySelector('[aria-label=Inspector] [role=tab][aria-selected=true]')?.firstChild?.textContent ?? null;",
      )) === "Revisions"
        ? true
        : undefined);
    await pressKey(journey.desktop, "ctrl+0");
    await waitFor("the inspector to close", async () =>
      (await session.execute<boolean>("return document.querySelector('[role=tablist][aria-label=Inspector]') === null;")) ? true : undefined);
  });
});
