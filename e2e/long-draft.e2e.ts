import { afterEach, describe, expect, it } from "vitest";
import { Journey } from "./harness/journey";
import { waitFor } from "./harness/processes";
import type { Session } from "./harness/webdriver";
import { clickElement, waitForPage } from "./harness/writer";
import { focus, pressKey, theWindowTitled, typeText } from "./harness/x11";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

const PARAGRAPHS = 300;
const paragraph = (n: number) => `Paragraph ${n}: the tide came in at noon and stayed until the lamps were lit along the harbour wall.`;
const STORY = {
  type: "doc",
  content: Array.from({ length: PARAGRAPHS }, (_, n) => ({ type: "paragraph", content: [{ type: "text", text: paragraph(n) }] })),
};

/// Whether the caret lies within the desk's scrolling column.
function caretInView(session: Session): Promise<boolean> {
  return session.execute<boolean>(
    `const caret = window.getSelection().getRangeAt(0).getBoundingClientRect();
     const column = document.querySelector(".main__body").getBoundingClientRect();
     return caret.height > 0 && caret.top >= column.top && caret.bottom <= column.bottom;`,
  );
}

describe("a long draft in the real web view", () => {
  // Its first frame leaves the lines far from the view out of layout; the browser's own caret
  // moves must still find every line laid out after it.
  it("takes the caret to the very end by keyboard and shows it", async () => {
    journey = await Journey.start();
    const session = await journey.openSignedIn();
    await focus(journey.desktop, await theWindowTitled(journey.desktop, "Lumeno"));
    const localId = await session.execute<string>(
      `const engine = window.__lumenoTest.engine();
       const created = await engine.createDocument("story");
       await engine.edit(created.localId, { contentJson: arguments[0] });
       return created.localId;`,
      [STORY],
    );
    await session.execute("window.location.hash = '#/desk/' + arguments[0];", [localId]);
    await waitForPage(session, "the story in the editor", "return document.querySelectorAll('.writing__body .ProseMirror p').length === arguments[0] || null;", [PARAGRAPHS]);

    await clickElement(journey.desktop, session, ".writing__body .ProseMirror p");
    // A window busy drawing takes the click late, and a key could overtake it.
    await waitForPage(session, "the caret in the first line", "return window.getSelection().anchorNode?.parentElement?.closest('.ProseMirror > p') === document.querySelector('.ProseMirror > p');");
    await pressKey(journey.desktop, "ctrl+End");
    await waitFor("the caret in view", async () => ((await caretInView(session)) ? true : undefined));
    // No space first: typed at a line's end, the web view makes it a no-break space.
    await typeText(journey.desktop, "Ebb.");
    const lastText = await waitForPage<string>(
      session,
      "the typed words in the last line",
      "const text = document.querySelector('.writing__body .ProseMirror').lastElementChild.textContent; return text.endsWith('Ebb.') ? text : null;",
    );
    expect(lastText).toBe(`${paragraph(PARAGRAPHS - 1)}Ebb.`);
  });
});
