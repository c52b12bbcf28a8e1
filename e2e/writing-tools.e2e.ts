import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { Journey } from "./harness/journey";
import { waitFor } from "./harness/processes";
import { reportFailure } from "./harness/failure";
import { elementCentre, type Session } from "./harness/webdriver";
import { clickElement, syncedPoem, waitForPage } from "./harness/writer";
import { clickAt, focus, pressKey, theWindowTitled, typeText, windowOrigin } from "./harness/x11";

// One signed-in window serves every journey of this file; each writes a poem of its own, so
// none depends on what another left behind.
let journey: Journey;
let session: Session;

beforeAll(async () => {
  journey = await Journey.start();
  session = await journey.openSignedIn();
});

afterEach(async (context) => {
  if (context.task.result?.state === "fail") await reportFailure(session, context.task.name);
});

afterAll(async () => {
  await journey?.stop(null);
});

const click = (selector: string) => clickElement(journey.desktop, session, selector);
const keys = (combo: string) => pressKey(journey.desktop, combo);

/// The text the writer sees in the element matching `selector`, once it shows.
const shownText = (selector: string, ms?: number) =>
  waitForPage<string>(session, `${selector} to show`, `
    const el = document.querySelector(arguments[0]);
    return el !== null && el.getClientRects().length > 0 ? el.textContent : null;
  `, [selector], ms);

/// The texts of every element matching `selector`.
const textsOf = (selector: string) =>
  session.execute<string[]>("return [...document.querySelectorAll(arguments[0])].map((el) => el.textContent);", [selector]);

/// The screen point just inside the left edge of the element matching `selector`, halfway down.
async function lineStart(selector: string): Promise<[number, number]> {
  const centre = await elementCentre(session, selector, await windowOrigin(journey.desktop, await theWindowTitled(journey.desktop, "Lumeno")));
  const width = await session.execute<number>("return document.querySelector(arguments[0]).getBoundingClientRect().width;", [selector]);
  return [Math.round(centre.x - width / 2 + 2), centre.y];
}

/// Writes a poem that reaches the service, opens it on the desk with the keyboard in the
/// window, and gives its service id.
async function openPoem(text: string): Promise<number> {
  const { localId, id } = await syncedPoem(session, text);
  await session.execute("window.location.hash = '#/desk/' + encodeURIComponent(arguments[0]);", [localId]);
  await waitForPage(session, "the poem on the desk", `
    const body = document.querySelector('.ProseMirror');
    return body !== null && body.textContent.startsWith(arguments[0]);
  `, [text.split("\n")[0]]);
  await focus(journey.desktop, await theWindowTitled(journey.desktop, "Lumeno"));
  return id;
}

/// Opens the inspector (Ctrl+0) when it is closed and turns to the tab of `shortcut`.
async function inspectorTab(shortcut: string, label: string): Promise<void> {
  const open = await session.execute<boolean>("return document.querySelector('[role=tablist][aria-label=Inspector]') !== null;");
  if (!open) await keys("ctrl+0");
  await waitForPage(session, "the inspector", "return document.querySelector('[role=tablist][aria-label=Inspector]') !== null;");
  await keys(shortcut);
  await waitForPage(session, `the ${label} tab`, `
    return document.querySelector('[aria-label=Inspector] [role=tab][aria-selected=true]')?.firstChild?.textContent === arguments[0];
  `, [label]);
}

/// Presses the Rate cell of the reports tab once it is enabled, and waits for the verdict on
/// `version` of the draft. A verdict already on show stays until the new one arrives, so the
/// wait is for the version, not for a card.
async function rateDraft(version: number): Promise<void> {
  await waitForPage(session, "Rate this draft to be enabled", `
    const cell = document.querySelector('[data-tool-key=poem-rater]');
    return cell !== null && !cell.disabled;
  `);
  await click("[data-tool-key=poem-rater]");
  await waitForPage(session, `the verdict on version ${version}`,
    "return document.querySelector('.verdict-card')?.getAttribute('aria-label') === arguments[0];", [`Rate verdict, version ${version}`]);
}

describe("the writing tools in the real window", () => {
  it("rates a poem from the reports tab and shows the verdict and its past-verdict row", async () => {
    await openPoem("The heron keeps its own counsel\nwhile the river argues with the stones");
    await inspectorTab("ctrl+2", "Reports");
    expect(await shownText("[data-tool-key=poem-rater] .submit-cell__name")).toBe("Rate this draft");
    await rateDraft(1);

    // The run keeps the poem's first version, which the verdict names.
    expect(await shownText(".verdict-card .verdict-card__eyebrow")).toBe("Ratev1");
    expect(await shownText(".verdict-card .verdict-lead__score")).toBe("7.5/10");
    expect(await shownText(".verdict-card .verdict-lead__line")).toBe('"A still, assured miniature."');
    // What to fix first quotes the poem's own words: its longest line.
    expect((await textsOf(".verdict-card .verdict-item__excerpt"))[0]).toBe("“while the river argues with the stones”");
    expect(await session.execute<string | null>("return document.querySelector('.verdict-card')?.getAttribute('aria-label') ?? null;"))
      .toBe("Rate verdict, version 1");
    // The run is listed among the past verdicts once the tab reloads them.
    const row = await shownText(".past-verdicts__row");
    expect(row).toBe("v1· Rate7.5/10");
    expect(await textsOf(".submit-block__error")).toEqual([]);

    // Escape in the reports tab puts the verdict away.
    await keys("Escape");
    await waitForPage(session, "the verdict to go", "return document.querySelector('.verdict-card') === null;");
  });

  it("asks for a note on a line the writer selected and shows it under the poem", async () => {
    const line = "The lantern swings above the harbour wall";
    await openPoem(`${line}\nand nothing in the water answers it`);
    // The writer clicks just inside the line's left edge, before its first letter, and
    // extends the selection to the line's end; the caret must have landed before Shift+End.
    await clickAt(journey.desktop, ...(await lineStart(".ProseMirror > p:first-child")));
    await waitForPage(session, "the caret at the start of the first line", `
      const s = document.getSelection();
      const first = document.querySelector('.ProseMirror > p');
      if (!s.isCollapsed || !first.contains(s.anchorNode)) return false;
      const before = document.createRange();
      before.setStart(first, 0);
      before.setEnd(s.anchorNode, s.anchorOffset);
      return before.toString() === "";
    `);
    await keys("shift+End");
    await waitForPage(session, "the line selected", "return document.getSelection().toString() === arguments[0];", [line]);
    const label = await shownText(".passage-affordance:not([aria-hidden]) .passage-affordance__button, .passage-dock__button");
    expect(label).toBe("Passage note");

    await keys("ctrl+shift+f");
    expect(await shownText(".passage-note .passage-note__eyebrow")).toBe("Passage note · Line 1");
    expect(await shownText(".passage-note .passage-note__passage")).toBe(line);
    expect(await shownText(".passage-note .passage-note__lead")).toBe("Not critiqued Closing image");
    expect(await textsOf(".passage-note-error")).toEqual([]);
    const asked = journey.desk.control.log().filter((r) => r.method === "POST" && r.path.includes("passage-feedback"));
    expect(asked.map((r) => (r.body as { input?: { selectionText?: string } }).input?.selectionText)).toEqual([line]);

    await click(".passage-note__dismiss");
    await waitForPage(session, "the note to go", "return document.querySelector('.passage-note') === null;");
  });

  it("streams a workshop reply, stops watching it part-way, and finds the whole reply on reopening", async () => {
    await openPoem("A gull stands on one leg in the rain\nas if the other were a rumour");
    await inspectorTab("ctrl+1", "Workshop");
    // The reply stalls after its first piece, so the writer sees it streaming and can stop.
    journey.desk.control.fault({ method: "POST", path: "/api/chat/stream/", action: { kind: "hold" } });
    const question = "Does the rumour land?";
    await click(".composer__box");
    await waitForPage(session, "the caret in the composer", "return document.activeElement?.matches('.composer__box') ?? false;");
    await typeText(journey.desktop, question);
    await waitForPage(session, "the question in the composer", "return document.querySelector('.composer__box').value === arguments[0];", [question]);
    await keys("ctrl+Return");

    const streamed = await shownText(".workshop__pair:last-child .chat-turn__plain");
    expect(streamed.length).toBeGreaterThan(0);
    expect(await shownText(".workshop__pair:last-child .chat-turn__user")).toBe(question);
    expect(await shownText(".composer__send")).toBe("Stop");
    await click(".composer__send");

    expect(await shownText(".workshop__pair:last-child .chat-turn__status")).toBe("Stopped. The full reply will appear here when it's ready.");
    expect(await shownText(".workshop__pair:last-child .chat-turn__plain")).toBe(streamed);

    // Closing the inspector lets the reply go; the Workshop opened again reads it from the service.
    await keys("ctrl+0");
    await waitForPage(session, "the inspector to close", "return document.querySelector('[role=tablist][aria-label=Inspector]') === null;");
    await waitFor("the service to finish the reply", async () => (journey.desk.control.state.workshopBusy.size === 0 ? true : undefined));
    await inspectorTab("ctrl+1", "Workshop");
    const reply = await shownText(".workshop__pair:last-child .chat-turn__reply");
    expect(reply.startsWith(streamed.trimEnd().replace(/\*\*/g, ""))).toBe(true);
    expect(reply).toContain("the images carry more than the statements do");
    expect(await shownText(".workshop__pair:last-child .chat-turn__user")).toBe(question);
    expect(await textsOf(".workshop__notice")).toEqual([]);
  });

  it("compares two rated versions line by line with their rubric deltas", async () => {
    const first = "Snow on the jetty";
    const second = "and the ferry late again";
    const id = await openPoem(`${first}\n${second}`);
    await inspectorTab("ctrl+2", "Reports");
    await rateDraft(1);
    expect(await shownText(".verdict-card .verdict-card__eyebrow")).toBe("Ratev1");

    // The writer adds to the second line; the rating that follows keeps it as v2.
    await click(".ProseMirror > p:last-child");
    await keys("End");
    await waitForPage(session, "the caret at the end of the poem", `
      const s = document.getSelection();
      const last = document.querySelector('.ProseMirror > p:last-child');
      if (!s.isCollapsed || !last.contains(s.anchorNode)) return false;
      const after = document.createRange();
      after.setStart(s.anchorNode, s.anchorOffset);
      after.setEnd(last, last.childNodes.length);
      return after.toString() === "";
    `);
    await typeText(journey.desktop, ", and later");
    await waitFor("the revised line on the service", async () =>
      journey.desk.control.draft(id)?.body.endsWith(`${second}, and later`) ? true : undefined);
    await rateDraft(2);
    expect(await shownText(".verdict-card .verdict-card__eyebrow")).toBe("Ratev2");

    await inspectorTab("ctrl+5", "Revisions");
    expect(await shownText(".version-row:first-child .version-row__actions .text-button:first-child")).toBe("Compare with v1");
    await click(".version-row:first-child .version-row__actions .text-button:first-child");
    expect(await shownText(".compare__title")).toBe("v1 → v2");
    expect(await shownText(".compare__counts")).toBe("Lines revised 2 Lines preserved 1");
    expect(await session.execute<string[][]>(
      "return [...document.querySelectorAll('.compare__line')].map((li) => [li.className.replace('compare__line compare__line--', ''), li.querySelector('.compare__text').textContent]);",
    )).toEqual([
      ["same", first],
      ["removed", second],
      ["added", `${second}, and later`],
    ]);
    // Both ratings are read back from the service: the same scores, so every change is "—".
    await waitForPage(session, "the rubric deltas", "return document.querySelector('.compare__rubric') !== null;");
    expect(await session.execute<string[]>(
      "return [...document.querySelectorAll('.compare__rubric tr')].map((tr) => tr.textContent);",
    )).toEqual(["Imageryv1 8v2 8—", "Rhythmv1 7v2 7—", "Originalityv1 7.5v2 7.5—", "Emotionv1 8v2 8—", "Craftv1 7v2 7—", "Overallv1 7.5v2 7.5—"]);
    expect(await shownText(".compare__restore button")).toBe("Restore v1");
  });

  it("makes a share link whose page a reader opens, and reads the reader's note in the Share tab", async () => {
    const first = "The pier lights come on one by one";
    const id = await openPoem(`${first}\nlike a sentence being remembered`);
    await inspectorTab("ctrl+6", "Share");
    await waitForPage(session, "Create a share link to be enabled", `
      const button = document.querySelector('.share-create__go button');
      return button !== null && !button.disabled && button.textContent === 'Create a share link';
    `);
    await click(".share-create__go button");

    // The link is shown once; the page it opens holds the poem as it stood.
    const link = await waitForPage<string>(session, "the new link", "return document.querySelector('.link-reveal__link')?.value || null;");
    expect(link).toMatch(/^http:\/\/localhost:3022\/s\/[^/]+$/);
    const page = await fetch(link.replace("localhost", "127.0.0.1"));
    expect(page.status).toBe(200);
    expect(await page.text()).toContain(first);
    await click(".link-reveal__actions .btn:not(.btn--filled)");
    await waitForPage(session, "the link to be hidden", "return document.querySelector('.link-reveal') === null;");
    expect(await shownText(".share-panel__links > .label")).toBe("1 live link");

    // A reader leaves a note on the first stanza; the writer comes back to the Share tab.
    journey.desk.control.addComment(id, { authorName: "Mara", bodyText: "The second line turned me round.", anchorIndex: 0, anchorText: first });
    await inspectorTab("ctrl+5", "Revisions");
    await inspectorTab("ctrl+6", "Share");
    expect(await shownText(".share-panel__notes > .label")).toBe("1 note from readers");
    expect(await shownText(".share-note .share-note__anchor")).toBe(first);
    expect(await shownText(".share-note .share-note__body")).toBe("The second line turned me round.");
    expect(await shownText(".share-note .share-note__foot")).toMatch(/^Mara · /);
  });
});
