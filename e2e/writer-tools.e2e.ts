import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { requests } from "./harness/deskService";
import { Journey } from "./harness/journey";
import { waitFor } from "./harness/processes";
import { elementCentre, type Session } from "./harness/webdriver";
import { clickAt, focus, pressKey, theWindowTitled, typeText, windowOrigin } from "./harness/x11";

// One signed-in window for every journey of this file: starting the application costs more
// than any of the journeys themselves.
let journey: Journey;
let session: Session;
let failed: string | null = null;

beforeAll(async () => {
  journey = await Journey.start();
  session = await journey.openSignedIn();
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

async function click(selector: string): Promise<void> {
  const window = await theWindowTitled(journey.desktop, "Lumeno");
  const centre = await elementCentre(session, selector, await windowOrigin(journey.desktop, window));
  await clickAt(journey.desktop, centre.x, centre.y);
}

const textOf = (selector: string) =>
  session.execute<string | null>("return document.querySelector(arguments[0])?.textContent ?? null;", [selector]);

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
      await focus(journey.desktop, await theWindowTitled(journey.desktop, "Lumeno"));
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
});
