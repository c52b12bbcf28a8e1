/// The sidebar's row of the draft being typed into, in the real window with real keys: its sync
/// chip comes while the words wait to be sent and goes once they are, and the row keeps its
/// height through both, so the rows below it stay where they are. A row that grew and shrank
/// at every commit had the web view lay out and draw again everything below it, in a large
/// library thousands of rows.
import { afterEach, describe, expect, it } from "vitest";
import { Journey } from "./harness/journey";
import { clickElement, openOnDesk, setPageOnline, syncedPoem, waitForPage } from "./harness/writer";
import { focus, theWindowTitled, typeText } from "./harness/x11";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

/// The open draft's sidebar row: its height, whether it shows a sync chip, and where the row
/// after it starts.
const CURRENT_ROW = `
  const row = document.querySelector(".sidebar .draft-row__main[aria-current=page]")?.closest(".draft-row");
  if (!row) return null;
  const next = row.nextElementSibling;
  return { height: row.getBoundingClientRect().height, chip: row.querySelector(".sync-chip") !== null, nextTop: next?.getBoundingClientRect().top ?? null };
`;

interface CurrentRow {
  height: number;
  chip: boolean;
  nextTop: number | null;
}

describe("the sidebar row of the draft being typed into", () => {
  it("keeps its height while its words wait to be sent and once they are", async () => {
    journey = await Journey.start();
    const session = await journey.openSignedIn();
    await syncedPoem(session, "An older poem");
    const { localId } = await syncedPoem(session, "The sea at noon");
    await openOnDesk(session, localId, "The sea at noon");
    await focus(journey.desktop, await theWindowTitled(journey.desktop, "Lumeno"));
    const sent = await waitForPage<CurrentRow>(session, "the open draft's row, sent", `const at = (() => { ${CURRENT_ROW} })(); return at && !at.chip ? at : null;`);

    // Offline, the typed words wait to be sent: the row shows its chip.
    await setPageOnline(session, false);
    await clickElement(journey.desktop, session, ".ProseMirror p");
    await typeText(journey.desktop, " and the gulls");
    const waiting = await waitForPage<CurrentRow>(session, "the row's chip", `const at = (() => { ${CURRENT_ROW} })(); return at && at.chip ? at : null;`, [], 60_000);

    // Online again, the words go out and the chip goes.
    await setPageOnline(session, true);
    const sentAgain = await waitForPage<CurrentRow>(session, "the row without its chip", `const at = (() => { ${CURRENT_ROW} })(); return at && !at.chip ? at : null;`, [], 60_000);

    expect(waiting.height).toBe(sent.height);
    expect(waiting.nextTop).toBe(sent.nextTop);
    expect(sentAgain.height).toBe(sent.height);
    expect(sent.nextTop).not.toBeNull();
  });
});
