import { afterEach, describe, expect, it } from "vitest";
import { SERVICE_CAPABILITY_WORDS } from "../interface/src/contract";
import { Journey } from "./harness/journey";
import { waitFor } from "./harness/processes";
import type { Session } from "./harness/webdriver";
import { libraryText, waitForDraft, waitForPage } from "./harness/writer";
import { focus, theWindowTitled, typeText } from "./harness/x11";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

/// One phrase a round, each ending in a space, so a lost key shows as a word run together or
/// cut. A key was lost in about one change in three to ten: twenty changes catch it.
const PHRASES = [
  "night and lamps come on ",
  "the harbour wall is cold ",
  "gulls fold into the dark ",
  "a ferry hums its low note ",
  "rope creaks on the bollard ",
  "salt dries on the window ",
  "someone whistles a tune ",
  "the tide turns its pages ",
  "lights climb the far hill ",
  "and the town goes quiet ",
  "a dog barks twice and stops ",
  "the last bus leaves empty ",
  "rain starts on the awning ",
  "nets hang over the railing ",
  "a bell counts out the hour ",
  "smoke leans from a chimney ",
  "the moon sits on the water ",
  "boats knock against the quay ",
  "a window goes dark above ",
  "and the sea keeps talking ",
];

/// The body's text as the writer reads it, without the trailing space the last phrase ends in.
const bodyText = async (session: Session) =>
  (await session.execute<string>("return document.querySelector('.ProseMirror')?.innerText ?? '';")).trimEnd();

/// The body's text once it reads `expected`, or what it last read when it never did.
async function settledBody(session: Session, expected: string, ms = 10_000): Promise<string> {
  const until = Date.now() + ms;
  let seen = await bodyText(session);
  while (seen !== expected && Date.now() < until) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    seen = await bodyText(session);
  }
  return seen;
}

describe("a story's body limit changing while the writer types", () => {
  it("keeps every key typed while the account's capabilities change the limit, on screen and in the library", async () => {
    journey = await Journey.start();
    const session = await journey.openSignedIn();
    const window = await theWindowTitled(journey.desktop, "Lumeno");
    const localId = await session.execute<string>(`
      const created = await window.__lumenoTest.engine().createDocument("story");
      window.location.hash = "#/desk/" + created.localId;
      return created.localId;
    `);
    await waitForPage(session, "the story's editor", "return document.querySelector('.ProseMirror') !== null;");
    await focus(journey.desktop, window);
    await session.execute("document.querySelector('.ProseMirror').focus();");
    await waitForPage(session, "the status line's limit", "return document.body.innerText.includes('0 / 60,000');");

    let typed = "";
    for (const [round, phrase] of PHRASES.entries()) {
      const limit = round % 2 === 0 ? "20,000" : "60,000";
      const words = round % 2 === 0 ? SERVICE_CAPABILITY_WORDS.filter((word) => word !== "books") : SERVICE_CAPABILITY_WORDS;
      const typing = typeText(journey.desktop, phrase);
      // The change lands while the phrase is being typed: a few of its keys are on screen.
      await waitFor(`round ${round} under way`, async () => ((await bodyText(session)).length >= typed.length + 3 ? true : undefined), 30_000, 10);
      journey.desk.control.setCapabilities(words);
      await session.execute("return window.__lumenoTest.account().refresh().then(() => true);");
      await waitForPage(session, `the limit of ${limit}`, "return document.body.innerText.includes('/ ' + arguments[0]);", [limit]);
      await typing;
      typed += phrase;
      expect(await settledBody(session, typed.trimEnd())).toBe(typed.trimEnd());
    }

    await waitForDraft(session, "every phrase stored", (d) => d.localId === localId && d.words === typed);
    expect(libraryText(journey.desktop)).toContain(typed);
  });
});
