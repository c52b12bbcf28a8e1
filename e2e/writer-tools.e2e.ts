import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { requests } from "./harness/deskService";
import { Journey } from "./harness/journey";
import { waitFor } from "./harness/processes";
import type { Session } from "./harness/webdriver";
import { clickElement, syncedPoem, waitForDraft, write } from "./harness/writer";
import { focus, pressKey, theWindowTitled, typeText } from "./harness/x11";

// One signed-in window for every journey of this file: starting the application costs more
// than any of the journeys themselves.
let journey: Journey;
let session: Session;
let failed: string | null = null;

beforeAll(async () => {
  journey = await Journey.start();
  session = await journey.openSignedIn();
  // Keys go to the focused window; it keeps the focus while the journeys click inside it (and
  // focusing it again would wait for a focus change that never comes).
  await focus(journey.desktop, await theWindowTitled(journey.desktop, "Lumeno"));
});

afterAll(async () => {
  await journey?.stop(failed);
});

async function guarded(name: string, body: () => Promise<void>): Promise<void> {
  try {
    await body();
  } catch (error) {
    failed ??= name;
    throw error;
  }
}

const click = (selector: string) => clickElement(journey.desktop, session, selector);

const textOf = (selector: string) =>
  session.execute<string | null>("return document.querySelector(arguments[0])?.textContent ?? null;", [selector]);

const count = (selector: string) => session.execute<number>("return document.querySelectorAll(arguments[0]).length;", [selector]);

/// Opens a draft on its desk, with the inspector turned to the tab of shortcut Ctrl+`tab`.
async function inspect(localId: string, tab: number): Promise<void> {
  await session.execute("window.location.hash = '#/desk/' + encodeURIComponent(arguments[0]);", [localId]);
  await shown("the draft's desk", ".ProseMirror");
  if ((await count("[role=tablist][aria-label=Inspector]")) === 0) await pressKey(journey.desktop, "ctrl+0");
  await shown("the inspector", "[role=tablist][aria-label=Inspector]");
  await pressKey(journey.desktop, `ctrl+${tab}`);
}

const shown = (what: string, selector: string) =>
  waitFor(what, async () => ((await session.execute<boolean>("return document.querySelector(arguments[0]) !== null;", [selector])) ? true : undefined));

describe("the writer's tools in the real window", () => {
  it("sets a weekly goal on the desk and shows it in the progress region", () =>
    guarded("goal", async () => {
      await session.execute("window.location.hash = '#/';");
      await shown("the goal form", ".progress-goal .goal-form");
      expect(await textOf(".progress-goal .label")).toBe("No goal set");

      await click(".progress-goal label.goal-form__choice:has(input[value=weekly])");
      await waitFor("the weekly shape to be chosen", async () =>
        (await session.execute<boolean>("return document.querySelector('.progress-goal input[value=weekly]')?.checked === true;")) ? true : undefined);
      await click(".progress-goal input[type=number]");
      await pressKey(journey.desktop, "ctrl+a");
      await typeText(journey.desktop, "700");
      await click(".progress-goal .goal-form__actions button[type=submit]");

      await waitFor("the goal in the progress region", async () =>
        (await textOf(".progress-goal .progress-goal__head .label")) === "This week" ? true : undefined);
      expect(await textOf(".progress-goal .progress-goal__figure")).toMatch(/ of 700$/);
      expect(await textOf(".progress-goal .badge")).toMatch(/^\d+% of the way$/);
      const set = requests(journey.desk, "PUT", /\/goal\/$/).filter((r) => r.status === 200);
      expect(set.map((r) => r.body)).toEqual([expect.objectContaining({ cadence: "weekly", target: 700, unit: "words" })]);
    }));

  it("pins two versions of a poem and compares them line by line", () =>
    guarded("revisions", async () => {
      const { localId } = await syncedPoem(session, "The gulls wheel over\nthe grey slate roofs");
      await inspect(localId, 5);
      await shown("the pin button", ".versions__pin-row button");
      await click(".versions__pin-row button");
      await waitFor("the first version", async () => ((await count(".version-row")) === 1 ? true : undefined));

      await write(session, localId, "The gulls wheel over\nthe wet red roofs");
      await waitForDraft(session, "the revision to reach the service", (d) => d.localId === localId && d.syncState === "synced" && d.words.includes("red"));
      await click(".versions__pin-row button");
      await waitFor("the second version", async () => ((await count(".version-row")) === 2 ? true : undefined));

      await click(".version-row__actions button");
      await shown("the comparison", ".compare__lines");
      const lines = await session.execute<Array<{ kind: string; text: string }>>(
        "return [...document.querySelectorAll('.compare__line')].map((li) => ({ kind: li.className.replace(/.*compare__line--/, ''), text: li.querySelector('.compare__text').textContent }));",
      );
      expect(lines).toEqual([
        { kind: "same", text: "The gulls wheel over" },
        { kind: "removed", text: "the grey slate roofs" },
        { kind: "added", text: "the wet red roofs" },
      ]);
      expect(await textOf(".compare__title")).toMatch(/^v\d+ → v\d+$/);
    }));
});
