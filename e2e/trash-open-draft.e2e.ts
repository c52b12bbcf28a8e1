import { afterEach, describe, expect, it } from "vitest";
import { DRAFT_ITEM_PATH, requests, serviceBody } from "./harness/deskService";
import { Journey } from "./harness/journey";
import { waitFor } from "./harness/processes";
import { elementCentre, type Session } from "./harness/webdriver";
import { breakLibraryWrites, syncedPoem } from "./harness/writer";
import { clickAt, focus, pressKey, theWindowTitled, typeText, windowOrigin } from "./harness/x11";

let journey: Journey | null = null;

afterEach(async (context) => {
  await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  journey = null;
});

const pageSays = (session: Session, words: string) =>
  waitFor(`the page to say "${words}"`, async () =>
    (await session.execute<boolean>("return document.body.innerText.includes(arguments[0]);", [words])) ? true : undefined);

describe("trashing the open draft", () => {
  it("stops before the service when the words typed last cannot be stored, and says so", async () => {
    journey = await Journey.start();
    const session = await journey.openSignedIn();
    const { localId, id } = await syncedPoem(session, "Harbour at dusk");
    await session.execute("window.location.hash = arguments[0];", [`#/desk/${localId}`]);
    await waitFor("the desk's editor", async () =>
      (await session.execute<boolean>("return document.querySelector('.ProseMirror') !== null;")) ? true : undefined);
    const window = await theWindowTitled(journey.desktop, "Lumeno");
    await focus(journey.desktop, window);

    breakLibraryWrites(journey.desktop);
    const body = await elementCentre(session, ".ProseMirror", await windowOrigin(journey.desktop, window));
    await clickAt(journey.desktop, body.x, body.y);
    await waitFor("the caret in the body", async () =>
      (await session.execute<boolean>("return document.activeElement?.closest('.ProseMirror') != null;")) ? true : undefined);
    await pressKey(journey.desktop, "ctrl+End");
    await typeText(journey.desktop, " and rain");
    await pageSays(session, "Not saved on this device");

    // The row's menu, opened and chosen from the keyboard.
    await session.execute("document.querySelector('button[aria-label=\"Actions for Untitled\"]').focus();");
    await pressKey(journey.desktop, "Return");
    await waitFor("the row's menu", async () =>
      (await session.execute<boolean>(
        "const item = [...document.querySelectorAll('[role=menuitem]')].find((el) => el.textContent === 'Move to Trash'); item?.focus(); return item !== undefined;",
      )) ? true : undefined);
    await pressKey(journey.desktop, "Return");

    await pageSays(session, "That couldn't be done on this desk. Nothing was lost; try again.");
    expect(requests(journey.desk, "DELETE", DRAFT_ITEM_PATH)).toEqual([]);
    expect(journey.desk.control.draft(id)?.deletedAt ?? null).toBeNull();
    expect(serviceBody(journey.desk, id)).toBe("Harbour at dusk");
    expect(await session.execute<string>("return window.location.hash;")).toBe(`#/desk/${localId}`);
  });
});
