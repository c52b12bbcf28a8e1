// @vitest-environment jsdom
import { fireEvent, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { textToDoc } from "../../contract";
import { localDoc } from "../../writing-core/testing/fixtures";
import { TrashedDraftView } from "./TrashedDraftView";
import { here, makeEngine, makeShell, makeWorld, renderScreen } from "./testing/world";

const TRASHED = localDoc({
  kind: "story",
  projectId: 40,
  title: "  ",
  contentJson: textToDoc("First line\nSecond line", "story"),
  deletedAt: "2026-01-05T09:00:00.000Z",
});

describe("TrashedDraftView", () => {
  it("shows the words read-only with line breaks, restores, and goes to Trash", () => {
    const world = makeWorld();
    world.trash = { ...world.trash, served: true };
    renderScreen(world, <TrashedDraftView draft={TRASHED} />, { routePath: "*" });
    expect(screen.getByRole("heading", { name: "Untitled" })).toBeTruthy();
    expect(screen.getByText("This chapter is in Trash.", { exact: false })).toBeTruthy();
    expect(document.querySelector(".trashed-draft__text")?.textContent).toBe("First line\nSecond line");
    fireEvent.click(screen.getByRole("button", { name: "Restore" }));
    expect(world.shell.trash.restore).toHaveBeenCalledWith(TRASHED);
    fireEvent.click(screen.getByRole("button", { name: "See Trash" }));
    expect(here(world)).toBe("/trash");
  });

  it.each([
    ["offline", () => ({ engine: makeEngine({ online: false }) }), TRASHED],
    ["while a trash flow runs", () => ({ shell: makeShell({ trash: { busy: true, restore: () => undefined, trashBook: () => undefined } }) }), TRASHED],
    ["without a server id", () => ({}), { ...TRASHED, id: null }],
  ])("cannot restore %s", (_name, change, draft) => {
    const world = Object.assign(makeWorld(), change());
    renderScreen(world, <TrashedDraftView draft={draft} />, { routePath: "*" });
    expect((screen.getByRole("button", { name: "Restore" }) as HTMLButtonElement).disabled).toBe(true);
  });
});
