/// The syllable gutter beside its lines while a banner above the poem comes and stays: the
/// writer types with real keys, the library file can no longer be written, and every count
/// stays level with its line.
import { afterEach, describe, expect, it } from "vitest";
import { Journey } from "./harness/journey";
import { waitFor } from "./harness/processes";
import type { Session } from "./harness/webdriver";
import { breakLibraryWrites, clickElement, syncedPoem, waitForPage } from "./harness/writer";
import { focus, pressKey, theWindowTitled, typeText } from "./harness/x11";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

/// How far each gutter cell stands from the top of the line it counts, in CSS pixels, once a
/// frame has been drawn after the call.
function cellOffsets(session: Session): Promise<number[]> {
  return session.execute<number[]>(`
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const lines = [...document.querySelectorAll(".ProseMirror > p")];
    return [...document.querySelectorAll(".lane__cell")].map((cell) => {
      const line = Number(/^Line (\\d+)/.exec(cell.querySelector("button").getAttribute("aria-label"))[1]);
      return Math.round(cell.getBoundingClientRect().top - lines[line - 1].getBoundingClientRect().top);
    });
  `);
}

/// Rounding apart, a count is level with its line; the fault moved them 80 px.
const near = (offset: number, level: number) => Math.abs(offset - level) <= 2;

const LINES = ["The tide came in at noon", "and left the harbour bright", "we walked beneath the moon", "and named the boats by light"];

describe("the syllable gutter under a banner", () => {
  it("keeps every count beside its line when the save-failed banner appears above the poem", async () => {
    journey = await Journey.start();
    const session = await journey.openSignedIn();
    const { localId } = await syncedPoem(session, LINES.join("\n"));
    await session.execute("window.location.hash = arguments[0];", [`#/desk/${localId}`]);
    await waitFor("the gutter's four counts", async () => ((await session.execute<number>("return document.querySelectorAll('.lane__cell').length;")) === 4 ? true : undefined), 60_000);
    // Where a count stands against its line's box, the same for every line before any banner.
    const before = await cellOffsets(session);
    const level = before[0]!;
    expect(before.every((o) => near(o, level))).toBe(true);

    await focus(journey.desktop, await theWindowTitled(journey.desktop, "Lumeno"));
    breakLibraryWrites(journey.desktop);
    await clickElement(journey.desktop, session, ".ProseMirror > p:last-child");
    await waitForPage(session, "the caret in the body", "return document.activeElement?.closest('.ProseMirror') != null;");
    await pressKey(journey.desktop, "ctrl+End");
    await typeText(journey.desktop, " again");
    await waitForPage(session, "the save-failed banner", "return document.body.innerText.includes('Could not save on this device');");
    // The last line no longer matches its analysis; the other three keep their counts, level
    // with their lines under the banner, and stay so while the writer types on.
    await waitFor("the counts level with their lines", async () => {
      const offsets = await cellOffsets(session);
      return offsets.length === 3 && offsets.every((o) => near(o, level)) ? true : undefined;
    }, 10_000);
    await typeText(journey.desktop, " and again");
    await waitForPage(session, "the typed words", "return document.querySelector('.ProseMirror').innerText.includes('again and again');");
    const after = await cellOffsets(session);
    expect(after.map((o) => near(o, level))).toEqual([true, true, true]);
  });
});
