import { afterEach, describe, expect, it } from "vitest";
import { CLOSE_QUESTION_TEXT, closeQuestionSentence } from "../interface/src/shell/app/CloseQuestion";
import { Journey } from "./harness/journey";
import { waitFor } from "./harness/processes";
import { breakLibraryWrites, clickElement, libraryText, waitForPage } from "./harness/writer";
import { focus, requestClose, theWindowTitled, typeText, windowsTitled } from "./harness/x11";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

const SAVE_FAILED = "Could not save on this device";

describe("closing the window while words could not be saved on this device", () => {
  it("asks before the words go, keeps the window when asked to, and closes without asking once they are saved", async () => {
    journey = await Journey.start();
    const session = await journey.openSignedIn();
    const window = await theWindowTitled(journey.desktop, "Lumeno");
    await session.execute(`
      const engine = window.__lumenoTest.engine();
      const created = await engine.createDocument("poem");
      await engine.edit(created.localId, { contentJson: { type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: "The lamps" }] }] } });
      window.location.hash = "#/desk/" + created.localId;
    `);
    await waitForPage(session, "the poem's editor", "return document.querySelector('.ProseMirror')?.innerText.trim() === 'The lamps';");
    await focus(journey.desktop, window);
    await session.execute(`
      const body = document.querySelector('.ProseMirror');
      body.focus();
      const end = document.createRange();
      end.selectNodeContents(body);
      end.collapse(false);
      getSelection().removeAllRanges();
      getSelection().addRange(end);
    `);

    // The disk fills: the writer's next words reach the screen, not the library.
    const makeRoom = breakLibraryWrites(journey.desktop);
    await typeText(journey.desktop, " come on at dusk");
    await waitForPage(session, "the save-failed banner", "return document.body.innerText.includes(arguments[0]);", [SAVE_FAILED]);

    await requestClose(journey.desktop, window);
    const question = await waitForPage<string>(session, "the close question", "return document.querySelector('[role=alertdialog]')?.innerText ?? null;");
    expect(question).toContain(CLOSE_QUESTION_TEXT.title);
    expect(question).toContain(closeQuestionSentence(1));
    await clickElement(journey.desktop, session, ".confirm-dialog .dialog__actions .btn:not(.btn--filled)");
    await waitForPage(session, "the question to go", "return document.querySelector('[role=alertdialog]') === null;");
    expect(await windowsTitled(journey.desktop, "Lumeno")).toEqual([window]);

    // Room again: the desk's next try stores the words, and the close no longer asks.
    makeRoom();
    await waitFor("the words in the library file", async () => (libraryText(journey!.desktop).includes("The lamps come on at dusk") ? true : undefined));
    await waitForPage(session, "the banner to go", "return !document.body.innerText.includes(arguments[0]);", [SAVE_FAILED]);
    await requestClose(journey.desktop, window);
    await journey.windowGone();
    await journey.appGone();
    expect(libraryText(journey.desktop)).toContain("The lamps come on at dusk");
  });
});
