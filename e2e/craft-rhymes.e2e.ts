/// The Craft tab's rhyme finder in the real window, against the development stand-in: a word
/// typed with real keys finds the rhymes the gutter letters alike in the writer's own poem.
import { afterEach, describe, expect, it } from "vitest";
import { Journey } from "./harness/journey";
import { waitFor } from "./harness/processes";
import type { Session } from "./harness/webdriver";
import { clickElement, syncedPoem } from "./harness/writer";
import { focus, pressKey, theWindowTitled, typeText } from "./harness/x11";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

const textsOf = (session: Session, selector: string) =>
  session.execute<string[]>("return [...document.querySelectorAll(arguments[0])].map((el) => el.textContent);", [selector]);

describe("the rhyme finder", () => {
  it("finds kept for slept, as the gutter letters the two alike", async () => {
    journey = await Journey.start();
    const session = await journey.openSignedIn();
    const { localId } = await syncedPoem(session, "I lay awake and barely slept\nbeside the promises I kept");
    await session.execute("window.location.hash = '#/desk/' + encodeURIComponent(arguments[0]);", [localId]);
    await waitFor("the poem's desk", async () =>
      (await session.execute<boolean>("return document.querySelector('.ProseMirror') !== null;")) ? true : undefined);
    const letters = await waitFor("the gutter's rhyme letters", async () => {
      const shown = await textsOf(session, ".lane__cell .lane__letter");
      return shown.length === 2 ? shown : undefined;
    }, 60_000);
    expect(letters).toEqual(["A", "A"]);

    // Ctrl+0 opens the inspector; Ctrl+3 turns to its Craft tab, which opens on the rhyme finder.
    await focus(journey.desktop, await theWindowTitled(journey.desktop, "Lumeno"));
    await pressKey(journey.desktop, "ctrl+0");
    await waitFor("the inspector", async () =>
      (await session.execute<boolean>("return document.querySelector('[role=tablist][aria-label=Inspector]') !== null;")) ? true : undefined);
    await pressKey(journey.desktop, "ctrl+3");
    await waitFor("the rhyme finder", async () =>
      (await session.execute<boolean>("const f = document.querySelector('.rhyme-finder__field'); return f !== null && !f.disabled;")) ? true : undefined);

    await clickElement(journey.desktop, session, ".rhyme-finder__field");
    await typeText(journey.desktop, "slept");
    await pressKey(journey.desktop, "Return");
    const perfect = await waitFor("the perfect rhymes of slept", async () => {
      const chips = await textsOf(session, ".rhyme-group[aria-label=Perfect] .rhyme-chip");
      return chips.length > 0 ? chips : undefined;
    }, 30_000);
    expect(perfect).toEqual(expect.arrayContaining(["kept", "wept", "crept"]));
    expect(perfect).not.toContain("slept");
    expect(await session.execute<string>("return document.querySelector('.rhyme-finder').textContent;")).not.toContain("Nothing in the dictionary");
  });
});
