/// A library of 2,000 drafts by keyboard, with real keys in the real window: the lists draw only
/// the rows near their view, yet quick open marks a draft far down the sidebar as current and
/// shows it, Shift+Tab from below the sidebar's list reaches its last draft, and End on the
/// library home shows the home's last draft.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { dataDir, writeLibrary } from "../scripts/bench/seeded-library";
import { Journey } from "./harness/journey";
import { waitFor } from "./harness/processes";
import type { Session } from "./harness/webdriver";
import { openQuickOpen, waitForEngine, waitForPage, waitForSession } from "./harness/writer";
import { focus, pressKey, theWindowTitled, typeText } from "./harness/x11";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

const LIBRARY_SIZE = 2_000;

/// The accessible name of the focused element, or its text.
const focusedName = (session: Session) =>
  session.execute<string | null>("const el = document.activeElement; return el?.getAttribute('aria-label') ?? el?.textContent ?? null;");

describe("long lists by keyboard", () => {
  it("keeps the whole list's order and current mark in a library of 2,000 drafts", { timeout: 400_000 }, async () => {
    journey = await Journey.start();
    let session = await journey.openSignedIn();
    await journey.close();
    const fileName = readdirSync(dataDir(journey.desktop)).find((n) => /^lumeno-desk-.*\.json$/.test(n))!;
    const owner = (JSON.parse(readFileSync(join(dataDir(journey.desktop), fileName), "utf8")) as { owner: unknown }).owner;
    // Newest first: "The largest draft" (reopened), then "Draft 1998" down to "Draft 0", last.
    writeLibrary(journey.desk, journey.desktop, fileName, owner, LIBRARY_SIZE);

    session = await journey.open();
    await waitForSession(session, "signed-in");
    await waitForEngine(session, 120_000);
    await waitForPage(session, "the sidebar's rows", "return document.querySelectorAll('.sidebar .draft-row').length > 0;", [], 120_000);
    const window = await theWindowTitled(journey.desktop, "Lumeno");
    await focus(journey.desktop, window);

    // Quick open finds the oldest draft, the sidebar's last row: it is marked and in view.
    await openQuickOpen(journey.desktop, session);
    await typeText(journey.desktop, "Draft 0");
    await waitForPage(session, "the one match", "return document.querySelectorAll('[role=dialog] [role=option]').length === 1;");
    await pressKey(journey.desktop, "Return");
    await waitForPage(session, "the draft's desk", "return document.querySelector('.writing__title')?.value === 'Draft 0';");
    const current = await waitForPage<{ title: string; inView: boolean }>(session, "the current row in view", `
      const main = document.querySelector(".sidebar .draft-row__main[aria-current=page]");
      if (main === null) return null;
      const box = document.querySelector(".sidebar__library").getBoundingClientRect();
      const row = main.getBoundingClientRect();
      const inView = row.top >= box.top - 1 && row.bottom <= box.bottom + 1;
      return inView ? { title: main.querySelector(".draft-row__title").textContent, inView } : null;
    `);
    expect(current).toEqual({ title: "Draft 0", inView: true });

    // On the library home (a fresh sidebar: shown again, nothing open), Shift+Tab from Trash
    // reaches the last draft of the sidebar.
    await session.execute("window.location.hash = '#/';");
    await waitForPage(session, "the home's rows", "return document.querySelectorAll('.home-row').length > 0;");
    await pressKey(journey.desktop, "ctrl+backslash");
    await waitForPage(session, "the sidebar hidden", "return document.querySelector('.sidebar') === null;");
    await pressKey(journey.desktop, "ctrl+backslash");
    await waitForPage(session, "the sidebar again", "return document.querySelectorAll('.sidebar .draft-row').length > 0;");
    expect(await session.execute<number>("return document.querySelectorAll('.sidebar .draft-row').length;")).toBeLessThan(LIBRARY_SIZE);
    await session.execute("document.querySelector('.sidebar__trash').focus();");
    await pressKey(journey.desktop, "shift+Tab");
    await waitFor("Shift+Tab to reach the sidebar's last draft", async () => ((await focusedName(session)) === "Actions for Draft 0" ? true : undefined));
    await pressKey(journey.desktop, "Tab");
    await waitFor("Tab to come back to Trash", async () =>
      ((await session.execute<boolean>("return document.activeElement?.classList.contains('sidebar__trash') ?? false;")) ? true : undefined));

    // End on the home's list shows its last draft, though only its first rows were drawn;
    // Home goes back to the top.
    expect(await session.execute<number>("return document.querySelectorAll('.home-row').length;")).toBeLessThan(LIBRARY_SIZE);
    await session.execute("document.querySelector('.home-row__main').focus();");
    await pressKey(journey.desktop, "End");
    await waitForPage(session, "the home's last draft in view", `
      const rows = [...document.querySelectorAll(".home-row")];
      const last = rows.at(-1);
      if (rows.length !== ${LIBRARY_SIZE} || last.querySelector(".home-row__title").textContent !== "Draft 0") return null;
      const box = document.querySelector(".library-home__body").getBoundingClientRect();
      const row = last.getBoundingClientRect();
      return row.top >= box.top - 1 && row.bottom <= box.bottom + 1;
    `, [], 60_000);
    await pressKey(journey.desktop, "Home");
    await waitForPage(session, "the top of the home's list", "return document.querySelector('.library-home__body').scrollTop === 0;");
  });
});
