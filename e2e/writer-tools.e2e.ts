import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { CHAT_STREAM_PATH } from "../interface/src/contract/workshop";
import { STOPPED_STATUS } from "../interface/src/tools/inspector/workshopState";
import { DEVELOPMENT_PORT, requests } from "./harness/deskService";
import { Journey } from "./harness/journey";
import { waitFor } from "./harness/processes";
import { elementCentre, type Session } from "./harness/webdriver";
import { syncedPoem, waitForDraft, write } from "./harness/writer";
import { clickAt, focus, pressKey, theWindowTitled, typeText, windowOrigin } from "./harness/x11";

// One signed-in window for every journey of this file: starting the application costs more
// than any of the journeys themselves.
let journey: Journey;
let session: Session;
let failed: string | null = null;

beforeAll(async () => {
  journey = await Journey.start();
  session = await journey.openSignedIn();
  // Keys go to the focused window; it keeps the focus while the journeys click inside it (and
  // focusing it again would wait for a focus change that never comes).
  await focus(journey.desktop, await theWindowTitled(journey.desktop, "Lumeno"));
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

const count = (selector: string) => session.execute<number>("return document.querySelectorAll(arguments[0]).length;", [selector]);

/// Opens a draft on its desk, with the inspector turned to the tab of shortcut Ctrl+`tab`.
async function inspect(localId: string, tab: number): Promise<void> {
  await session.execute("window.location.hash = '#/desk/' + encodeURIComponent(arguments[0]);", [localId]);
  await shown("the draft's desk", ".ProseMirror");
  if ((await count("[role=tablist][aria-label=Inspector]")) === 0) await pressKey(journey.desktop, "ctrl+0");
  await shown("the inspector", "[role=tablist][aria-label=Inspector]");
  await pressKey(journey.desktop, `ctrl+${tab}`);
}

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

  it("pins two versions of a poem and compares them line by line", () =>
    guarded("revisions", async () => {
      const { localId } = await syncedPoem(session, "The gulls wheel over\nthe grey slate roofs");
      await inspect(localId, 5);
      await shown("the pin button", ".versions__pin-row button");
      await click(".versions__pin-row button");
      await waitFor("the first version", async () => ((await count(".version-row")) === 1 ? true : undefined));

      await write(session, localId, "The gulls wheel over\nthe wet red roofs");
      await waitForDraft(session, "the revision to reach the service", (d) => d.localId === localId && d.syncState === "synced" && d.words.includes("red"));
      await click(".versions__pin-row button");
      await waitFor("the second version", async () => ((await count(".version-row")) === 2 ? true : undefined));

      await click(".version-row__actions button");
      await shown("the comparison", ".compare__lines");
      const lines = await session.execute<Array<{ kind: string; text: string }>>(
        "return [...document.querySelectorAll('.compare__line')].map((li) => ({ kind: li.className.replace(/.*compare__line--/, ''), text: li.querySelector('.compare__text').textContent }));",
      );
      expect(lines).toEqual([
        { kind: "same", text: "The gulls wheel over" },
        { kind: "removed", text: "the grey slate roofs" },
        { kind: "added", text: "the wet red roofs" },
      ]);
      expect(await textOf(".compare__title")).toMatch(/^v\d+ → v\d+$/);
    }));

  it("runs a review of a poem from the Reports tab and shows its verdict", () =>
    guarded("review", async () => {
      const { localId, id } = await syncedPoem(session, "Salt on the window\nand the kettle's low song\nwhile the harbour sleeps");
      await inspect(localId, 2);
      await shown("the review tools", ".submit-block .submit-cell");
      await click(".submit-block .submit-cell");

      await shown("the verdict", ".verdict-card");
      // The card names the review and the version the run kept of the words it read.
      const label = await session.execute<string>("return document.querySelector('.verdict-card').getAttribute('aria-label');");
      const version = / verdict, version (\d+)$/.exec(label)?.[1];
      expect(version, label).toBeDefined();
      expect(await textOf(".verdict-card .verdict-card__version")).toBe(`v${version}`);
      expect(await textOf(".verdict-card .verdict-card__eyebrow")).toMatch(new RegExp(`^${label.replace(/ verdict.*$/, "")}`));
      const runs = requests(journey.desk, "POST", new RegExp(`^/api/v1/desk/drafts/${id}/tools/[a-z_]+/$`));
      expect(runs.map((r) => r.status)).toEqual([200]);
    }));

  it("makes a share link for a poem and reads a reader's comment on it", () =>
    guarded("share", async () => {
      const { localId, id } = await syncedPoem(session, "A lamp in the window\nfor the boats still out");
      await inspect(localId, 6);
      await shown("the share form", ".share-create__go button");
      await click(".share-create__go button");
      const link = await waitFor("the new link", async () =>
        (await session.execute<string | null>("return document.querySelector('.link-reveal__link')?.value ?? null;")) ?? undefined);
      const token = /\/s\/([^/?#]+)/.exec(link)?.[1];
      expect(token, link).toBeDefined();
      // The link opens the poem as the service shows it to a reader.
      const shared = await fetch(`http://localhost:${DEVELOPMENT_PORT}/s/${token}`);
      expect(shared.status).toBe(200);
      expect(await shared.text()).toContain("for the boats still out");

      // A reader of the link leaves a note; the writer sees it when the tab is shown again.
      journey.desk.control.addComment(id, { authorName: "Ines", bodyText: "The second line carries the whole poem.", anchorText: "for the boats still out" });
      await pressKey(journey.desktop, "ctrl+5");
      await pressKey(journey.desktop, "ctrl+6");
      await waitFor("the reader's note", async () =>
        (await textOf(".share-panel__notes .share-note__body")) === "The second line carries the whole poem." ? true : undefined);
      expect(await textOf(".share-panel__notes .share-note__anchor")).toBe("for the boats still out");
      expect(await textOf(".share-panel__notes .share-note__foot")).toContain("Ines");
    }));

  it("streams a workshop reply into the conversation, and the writer stops it part-way", () =>
    guarded("workshop", async () => {
      const { localId } = await syncedPoem(session, "Fog on the estuary\nand one gull, late");
      // The reply's first piece arrives, then the service holds the rest back.
      journey.desk.control.fault({ method: "POST", path: CHAT_STREAM_PATH, times: 1, action: { kind: "hold" } });
      await inspect(localId, 1);
      await shown("the composer", ".composer__box");
      await click(".composer__box");
      await typeText(journey.desktop, "Is the gull doing enough?");
      await click(".composer__send");

      await shown("the question in the conversation", ".chat-turn__user");
      expect(await textOf(".chat-turn__user")).toBe("Is the gull doing enough?");
      const started = await waitFor("the reply to start streaming", async () => {
        const text = await textOf(".chat-turn .chat-turn__plain");
        return text !== null && text.trim() !== "" ? text : undefined;
      });
      expect(await textOf(".composer__send")).toBe("Stop");

      await click(".composer__send");
      await waitFor("the stopped reply", async () => ((await textOf(".chat-turn__status")) === STOPPED_STATUS ? true : undefined));
      expect(await textOf(".chat-turn .chat-turn__plain")).toBe(started);
      await waitFor("the composer to offer sending again", async () => ((await textOf(".composer__send")) !== "Stop" ? true : undefined));
    }));
});
