import { afterEach, describe, expect, it } from "vitest";
import { Journey } from "./harness/journey";
import { waitFor } from "./harness/processes";
import { focus, pressKey, requestClose, theWindowTitled, windowsTitled } from "./harness/x11";

const QUESTION = "Lumeno is not responding";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

/// Answers the question with its mnemonic, typed into it as the writer would.
async function answer(j: Journey, key: string): Promise<void> {
  const question = await theWindowTitled(j.desktop, QUESTION);
  await focus(j.desktop, question);
  await pressKey(j.desktop, key);
  await waitFor("the question to go", async () => ((await windowsTitled(j.desktop, QUESTION)).length === 0 ? true : undefined));
}

describe("closing the window while the page never answers", () => {
  it("asks the writer, who may wait, is asked again, and can always close now", async () => {
    journey = await Journey.start();
    const session = await journey.openSignedIn();
    const window = await theWindowTitled(journey.desktop, "Lumeno");
    // The page, signed in, holds close requests for its close flow; the close request finds it
    // stuck in a task that never ends, before its flow can begin.
    await session.execute(`
      const deliver = window.__LUMENO_EVENTS__;
      window.__LUMENO_EVENTS__ = (name, payload) => {
        if (name === "window-close-requested") for (;;) {}
        return deliver(name, payload);
      };
      return null;
    `);
    await requestClose(journey.desktop, window);

    await answer(journey, "alt+w");
    expect(await windowsTitled(journey.desktop, "Lumeno")).toEqual([window]);

    await answer(journey, "alt+c");
    await journey.appGone();
    await journey.windowGone();
  });
});
