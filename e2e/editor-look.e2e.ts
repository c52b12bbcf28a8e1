import { afterEach, describe, expect, it } from "vitest";
import { Journey } from "./harness/journey";
import { waitFor } from "./harness/processes";
import { elementCentre, type Session } from "./harness/webdriver";
import { clickAt, focus, theWindowTitled, windowOrigin } from "./harness/x11";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

const text = (words: string) => [{ type: "text", text: words }];
const LONG_LINE = "the tide came in at noon and stayed until the lamps were lit along the harbour wall ".repeat(3);

const STORY = {
  type: "doc",
  content: [
    { type: "heading", attrs: { level: 2 }, content: text("Part one") },
    { type: "paragraph", content: text("First paragraph.") },
    { type: "paragraph", content: text("Second paragraph.") },
    { type: "sceneBreak" },
    { type: "heading", attrs: { level: 3 }, content: text("Later") },
    { type: "paragraph", content: text("After the break.") },
  ],
};

const POEM = { type: "doc", content: [{ type: "paragraph", content: text(LONG_LINE) }] };

/// What a computed value must be: an exact string, or a length in the element's own em or in
/// the viewport's height, so the check holds at either writing size.
type Expected = string | { em: number } | { vh: number };
type Row = [what: string, selector: string, pseudo: string | null, property: string, expected: Expected];

type Read = { value: string; fontSize: number; viewportHeight: number };

function readStyle(session: Session, selector: string, pseudo: string | null, property: string): Promise<Read> {
  return session.execute<Read>(
    `const [selector, pseudo, property] = arguments;
     const el = document.querySelector(selector);
     if (el === null) throw new Error("nothing matches " + selector);
     return { value: getComputedStyle(el, pseudo).getPropertyValue(property),
              fontSize: parseFloat(getComputedStyle(el).fontSize), viewportHeight: window.innerHeight };`,
    [selector, pseudo, property],
  );
}

function expectStyle(row: Row, read: Read): void {
  const [what, , , property, expected] = row;
  const label = `${what}: ${property}`;
  if (typeof expected === "string") {
    expect(read.value, label).toBe(expected);
    return;
  }
  const px = parseFloat(read.value);
  const want = "em" in expected ? expected.em * read.fontSize : (expected.vh / 100) * read.viewportHeight;
  expect(Math.abs(px - want), `${label} is ${read.value}, wanted ${want}px`).toBeLessThan(0.5);
}

async function openDraft(session: Session, kind: "poem" | "story", contentJson: unknown): Promise<void> {
  const localId = await session.execute<string>(
    `const engine = window.__lumenoTest.engine();
     const created = await engine.createDocument(arguments[0]);
     await engine.edit(created.localId, { contentJson: arguments[1] });
     return created.localId;`,
    [kind, contentJson],
  );
  await session.execute("window.location.hash = '#/desk/' + arguments[0];", [localId]);
  await waitFor(`the ${kind} in the editor`, async () =>
    (await session.execute<boolean>("return document.querySelector(arguments[0]) !== null;", [`.writing__body--${kind} .ProseMirror`])) ? true : undefined);
  // Until its first frame is drawn the editor leaves lines out of layout, and what reads the
  // layout (a line's drawn text) finds nothing; a busy machine stretches that frame.
  await waitFor(`the ${kind}'s lines laid out`, async () =>
    (await session.execute<boolean>("return document.querySelector('.writing__body--opening') === null;")) ? true : undefined);
}

const STORY_LOOK: Row[] = [
  ["body", ".writing__body--story", null, "margin-top", "26px"],
  ["body", ".writing__body--story .ProseMirror", null, "min-height", { vh: 45 }],
  ["body", ".writing__body--story .ProseMirror", null, "outline-style", "none"],
  ["first paragraph", ".writing__body--story h2 + p", null, "margin-top", "0px"],
  ["paragraph after a paragraph", ".writing__body--story p + p", null, "margin-top", { em: 0.9 }],
  ["paragraph after a paragraph", ".writing__body--story p + p", null, "margin-bottom", "0px"],
  ["paragraph after a paragraph", ".writing__body--story p + p", null, "text-indent", "0px"],
  ["level-2 heading", ".writing__body--story h2", null, "font-size", "20px"],
  ["level-2 heading", ".writing__body--story h2", null, "font-weight", "600"],
  ["level-2 heading", ".writing__body--story h2", null, "margin-top", { em: 1.5 }],
  ["level-2 heading", ".writing__body--story h2", null, "margin-bottom", { em: 0.4 }],
  ["level-3 heading", ".writing__body--story h3", null, "font-size", "18px"],
  ["level-3 heading", ".writing__body--story h3", null, "font-weight", "600"],
  ["level-3 heading", ".writing__body--story h3", null, "margin-top", { em: 1.2 }],
  ["level-3 heading", ".writing__body--story h3", null, "margin-bottom", { em: 0.3 }],
  ["scene break", ".scene-break", null, "letter-spacing", { em: 0.3 }],
  ["scene break", ".scene-break", null, "text-align", "center"],
  ["scene break", ".scene-break", null, "margin-top", { em: 1.5 }],
  ["scene break", ".scene-break", null, "margin-bottom", { em: 1.5 }],
  ["scene break", ".scene-break", null, "-webkit-user-select", "none"],
  ["scene break", ".scene-break", null, "outline-style", "none"],
  ["scene break's drawn text", ".scene-break", "::before", "content", "none"],
  ["scene break's drawn text", ".scene-break", "::after", "content", "none"],
];

const SELECTED_BREAK: Row[] = [
  ["selected scene break", ".scene-break.ProseMirror-selectednode", null, "outline-style", "solid"],
  ["selected scene break", ".scene-break.ProseMirror-selectednode", null, "outline-width", "1px"],
  ["selected scene break", ".scene-break.ProseMirror-selectednode", null, "outline-offset", "4px"],
];

const POEM_LOOK: Row[] = [
  ["poem line", ".writing__body--poem p", null, "text-indent", { em: -2 }],
  ["poem line", ".writing__body--poem p", null, "padding-left", { em: 2 }],
  ["poem line", ".writing__body--poem p", null, "margin-top", "0px"],
];

describe("the editor's look in the real web view", () => {
  it("lays out a story's headings, paragraphs and scene break, and a poem's hanging lines", async () => {
    journey = await Journey.start();
    const session = await journey.openSignedIn();
    await focus(journey.desktop, await theWindowTitled(journey.desktop, "Lumeno"));

    await openDraft(session, "story", STORY);
    for (const row of STORY_LOOK) expectStyle(row, await readStyle(session, row[1], row[2], row[3]));
    // The node holds "* * *" itself; the writer sees it once.
    expect(await session.execute<string>("return document.querySelector('.scene-break').innerText;")).toBe("* * *");

    // A click on the break selects it as a node, outlined in the rule colour.
    const window = await theWindowTitled(journey.desktop, "Lumeno");
    const centre = await elementCentre(session, ".scene-break", await windowOrigin(journey.desktop, window));
    await clickAt(journey.desktop, centre.x, centre.y);
    await waitFor("the scene break selected as a node", async () =>
      (await session.execute<boolean>("return document.querySelector('.scene-break.ProseMirror-selectednode') !== null;")) ? true : undefined);
    for (const row of SELECTED_BREAK) expectStyle(row, await readStyle(session, row[1], row[2], row[3]));
    const colours = await session.execute<{ outline: string; rule: string }>(
      `const probe = document.createElement("span");
       probe.style.color = "var(--color-border-rule)";
       document.querySelector(".writing__body").appendChild(probe);
       const rule = getComputedStyle(probe).color;
       probe.remove();
       return { outline: getComputedStyle(document.querySelector(".scene-break")).outlineColor, rule };`,
    );
    expect(colours.outline).toBe(colours.rule);

    await openDraft(session, "poem", POEM);
    for (const row of POEM_LOOK) expectStyle(row, await readStyle(session, row[1], row[2], row[3]));
    // The line wraps, and its continuation sits 2em in from where the line began.
    const lines = await session.execute<{ first: number; rest: number; count: number }>(
      `const p = document.querySelector(".writing__body--poem p");
       const range = document.createRange();
       range.selectNodeContents(p);
       const rects = [...range.getClientRects()];
       return { first: rects[0].left, rest: rects[rects.length - 1].left, count: new Set(rects.map((r) => Math.round(r.top))).size };`,
    );
    expect(lines.count).toBeGreaterThan(1);
    const em = (await readStyle(session, ".writing__body--poem p", null, "font-size")).fontSize;
    expect(Math.abs(lines.rest - lines.first - 2 * em)).toBeLessThan(1);

    // An empty poem's "Begin." sits where its first line starts, not a hanging indent before it.
    await openDraft(session, "poem", { type: "doc", content: [{ type: "paragraph" }] });
    const placeholder = await session.execute<string>(
      `return getComputedStyle(document.querySelector(".writing__body--poem p.is-empty"), "::before").content;`,
    );
    expect(placeholder).toBe('"Begin."');
    expectStyle(["placeholder", "", "::before", "text-indent", "0px"], await readStyle(session, ".writing__body--poem p.is-empty", "::before", "text-indent"));
  });
});
