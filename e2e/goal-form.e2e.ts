/// The goal form with the real keyboard and pointer: a dated goal's end date typed, one click
/// on the button saves it; a date the form cannot read is refused where the writer sees it.
import { afterEach, describe, expect, it } from "vitest";
import { requests, waitForRequests } from "./harness/deskService";
import { Journey } from "./harness/journey";
import { clickElement, waitForPage } from "./harness/writer";
import { focus, pressKey, theWindowTitled, typeText } from "./harness/x11";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

const GOAL_PATH = /\/goal\/$/;

describe("the goal form in the real window", () => {
  it("takes a typed end date and saves with one click, and shows a refusal in view", async () => {
    journey = await Journey.start();
    const session = await journey.openSignedIn();
    await session.execute("window.location.hash = '#/';");
    await waitForPage(session, "the goal form", "return document.querySelector('.progress-goal .goal-form') !== null;");
    await focus(journey.desktop, await theWindowTitled(journey.desktop, "Lumeno"));

    // A day that is no day: refused, and the refusal is on screen.
    await clickElement(journey.desktop, session, ".progress-goal .goal-form label[for] + input");
    await typeText(journey.desktop, "2031-02-30");
    await clickElement(journey.desktop, session, ".progress-goal .goal-form__actions button[type=submit]");
    const refusal = await waitForPage<{ text: string; inView: boolean }>(session, "the refusal", `
      const line = document.querySelector(".progress-goal .goal-form [role=alert]");
      if (line === null) return null;
      const box = line.getBoundingClientRect();
      return { text: line.textContent, inView: box.top >= 0 && box.bottom <= window.innerHeight };
    `);
    expect(refusal).toEqual({ text: "Type the end date as year, month and day, like 2027-03-14.", inView: true });

    // The date typed again, digits alone; one click sets the goal.
    await clickElement(journey.desktop, session, ".progress-goal .goal-form label[for] + input");
    await pressKey(journey.desktop, "ctrl+a");
    await typeText(journey.desktop, "20310314");
    await clickElement(journey.desktop, session, ".progress-goal .goal-form__actions button[type=submit]");
    const [put] = await waitForRequests(journey.desk, "PUT", GOAL_PATH, 1);
    expect(put!.body).toEqual(expect.objectContaining({ cadence: "deadline", endDate: "2031-03-14", target: 500, unit: "words" }));
    expect(requests(journey.desk, "PUT", GOAL_PATH)).toHaveLength(1);
  });
});
