import { afterEach, describe, expect, it } from "vitest";
import { Journey } from "./harness/journey";
import { waitFor } from "./harness/processes";
import type { Session } from "./harness/webdriver";
import { focus, pressKey, theWindowTitled, typeText } from "./harness/x11";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

const value = (session: Session, script: string) => session.execute<string | boolean | null>(script);

describe("the desk's title field with the real keyboard", () => {
  it("goes on to the body on Return, and says so when typing would pass 200 characters", async () => {
    journey = await Journey.start();
    const session = await journey.openSignedIn();
    await focus(journey.desktop, await theWindowTitled(journey.desktop, "Lumeno"));

    // A new poem's title takes focus; Return after the title puts the caret in the body.
    await pressKey(journey.desktop, "ctrl+n");
    await waitFor("the New menu", async () => ((await value(session, "return document.querySelector('[role=menu]') !== null;")) ? true : undefined));
    await pressKey(journey.desktop, "Return");
    await waitFor("the title to take focus", async () =>
      (await value(session, "return document.activeElement?.matches('.writing__title') ?? false;")) ? true : undefined);
    await typeText(journey.desktop, "Tide");
    await pressKey(journey.desktop, "Return");
    await waitFor("the caret in the body", async () =>
      (await value(session, "return document.activeElement?.closest('.ProseMirror') != null;")) ? true : undefined);
    await typeText(journey.desktop, "The sea at noon");
    await waitFor("the line in the body", async () =>
      (await value(session, "return document.querySelector('.ProseMirror').innerText.trim();")) === "The sea at noon" ? true : undefined);
    expect(await value(session, "return document.querySelector('.writing__title').value;")).toBe("Tide");

    // A title at its 200 characters takes no more, and the status line says why.
    const localId = await session.execute<string>(
      `const engine = window.__lumenoTest.engine();
       const created = await engine.createDocument("poem");
       await engine.edit(created.localId, { title: "t".repeat(200) });
       return created.localId;`,
    );
    await session.execute("window.location.hash = '#/desk/' + arguments[0];", [localId]);
    await waitFor("the long title in its field", async () =>
      (await value(session, "return document.querySelector('.writing__title')?.value.length === 200;")) ? true : undefined);
    await session.execute("const field = document.querySelector('.writing__title'); field.focus(); field.setSelectionRange(200, 200);");
    await typeText(journey.desktop, "x");
    await waitFor("the title's limit sentence", async () =>
      (await value(session, "return document.body.innerText.includes('A title can be at most 200 characters.');")) ? true : undefined);
    expect(await value(session, "return document.querySelector('.writing__title').value.length === 200;")).toBe(true);
  });
});
