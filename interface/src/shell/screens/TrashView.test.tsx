// @vitest-environment jsdom
import { act, fireEvent, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { DeskApiError } from "../../session";
import { serverDoc } from "../../writing-core/testing/fixtures";
import type { TrashDraftRow, TrashRow } from "../../screen-kit";
import { makeEngineWorld } from "../library/testing/engineWorld";
import { makeFakeDeskClient } from "../library/testing/fakeDeskClient";
import type { ProviderEngine } from "../../writing-core/provider";
import { ROWS_PER_STEP } from "../../screen-kit/useRowsNearView";
import { stubStillIntersectionObserver } from "../../testing/stillObserver";
import { TrashView } from "./TrashView";
import { makeEngine, makeWorld, renderScreen } from "./testing/world";

const DELETED_AT = "2026-01-05T09:00:00.000Z";

function draftRow(over: Partial<TrashDraftRow> = {}): TrashDraftRow {
  return { type: "draft", id: 7, title: "Tide", word: "poem", meta: "Poem · 5 Jan 2026", rev: 3, deletedAt: DELETED_AT, inBook: false, bookInTrash: false, ...over };
}

async function trashWorld(rows: readonly TrashRow[], seed: Parameters<typeof makeEngineWorld>[0] = []) {
  const world = makeWorld();
  const lib = await makeEngineWorld(seed);
  const desk = makeFakeDeskClient(lib.trace);
  const calls: string[] = lib.trace;
  world.client = desk.client;
  world.engine = makeEngine({ trashEngine: () => lib.engine as unknown as ProviderEngine });
  world.trash = {
    ...world.trash,
    served: true,
    status: "ready",
    rows,
    count: rows.length,
    refresh: vi.fn(async () => void calls.push("trash.refresh")),
    clearMovedFor: vi.fn((target) => void calls.push(`clearMovedFor(${target.type}:${target.id})`)),
  };
  world.projects = { ...world.projects, refresh: vi.fn(async () => void calls.push("projects.refresh")) };
  return { world, desk, trace: lib.trace };
}

function notice(): HTMLElement {
  const found = document.querySelector<HTMLElement>(".trash-view__notice");
  if (found === null) throw new Error("no page notice");
  return found;
}

async function draw(world: ReturnType<typeof makeWorld>) {
  await act(async () => {
    renderScreen(world, <TrashView />, { routePath: "/trash" });
  });
}

describe("TrashView listing", () => {
  it.each([
    ["loading", /.*/, "Loading"],
    ["ready", "Nothing in Trash.", null],
  ] as const)("shows the %s state without rows", async (status, text, busyLabel) => {
    const world = makeWorld();
    world.trash = { ...world.trash, served: true, status, refresh: vi.fn(async () => undefined) };
    await draw(world);
    expect(world.trash.refresh).toHaveBeenCalled();
    if (busyLabel) expect(screen.getByRole("status", { name: busyLabel })).toBeTruthy();
    else expect(screen.getByText(text)).toBeTruthy();
  });

  it("says the service could not be reached and tries again", async () => {
    const world = makeWorld();
    world.trash = { ...world.trash, served: true, status: "failed", refresh: vi.fn(async () => undefined) };
    await draw(world);
    expect(screen.getByText("Couldn't reach localhost.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(world.trash.refresh).toHaveBeenCalledTimes(2);
  });

  it("disables the actions offline and says why", async () => {
    const { world } = await trashWorld([draftRow({ inBook: true, bookInTrash: true, word: "chapter" })]);
    world.engine = makeEngine({ online: false });
    await draw(world);
    const restore = screen.getByRole("button", { name: "Restore: Tide" }) as HTMLButtonElement;
    expect(restore.disabled).toBe(true);
    expect(restore.title).toBe("Needs a connection");
    expect((screen.getByRole("button", { name: "Delete forever: Tide" }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText("Its book is in Trash. Restore the book first to put this chapter back in it.")).toBeTruthy();
  });
});

describe("TrashView with thousands of drafts", () => {
  it("takes Shift+Tab from below the list to its last row, not the last one drawn", async () => {
    stubStillIntersectionObserver();
    try {
      const { world } = await trashWorld(Array.from({ length: 3 * ROWS_PER_STEP }, (_, i) => draftRow({ id: i + 1, title: `Draft ${i}`, rev: 1 })));
      await draw(world);
      const list = () => document.querySelector(".trash-list")!;
      expect(list().querySelectorAll(".trash-row")).toHaveLength(ROWS_PER_STEP);
      fireEvent.focusIn(list().querySelector(".rows-rest__stop")!);
      const rows = list().querySelectorAll(".trash-row");
      expect(rows).toHaveLength(3 * ROWS_PER_STEP);
      expect(rows[rows.length - 1]!.contains(document.activeElement)).toBe(true);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("draws the rows near the view, more as focus moves into its last rows, and a row drawn later acts as any other", async () => {
    stubStillIntersectionObserver();
    try {
      const rows = Array.from({ length: 3_000 }, (_, i) => draftRow({ id: i + 1, title: `Draft ${i}`, rev: 1 }));
      const { world, desk } = await trashWorld(rows);
      await draw(world);
      const list = () => document.querySelector(".trash-list")!;
      const drawn = () => list().querySelectorAll(".trash-row").length;
      // Frames go by; nothing near the view asked for more.
      await act(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      expect(drawn()).toBe(ROWS_PER_STEP);
      expect(list().lastElementChild!.getAttribute("aria-hidden")).toBe("true");

      const deep = screen.getByRole("button", { name: "Delete forever: Draft 95" });
      act(() => deep.focus());
      expect(drawn()).toBe(2 * ROWS_PER_STEP);
      expect(document.activeElement).toBe(deep);

      fireEvent.click(screen.getByRole("button", { name: "Delete forever: Draft 150" }));
      expect(screen.getByRole("alertdialog", { name: "Delete this poem forever?" })).toBeTruthy();
      desk.reply("purgeDraft", { purged: true });
      await act(async () => {
        fireEvent.click(screen.getByRole("button", { name: "Delete forever" }));
      });
      expect(desk.trace).toContain("purgeDraft(151,1)");
      expect(notice().textContent).toBe("Deleted forever.");
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe("TrashView restore", () => {
  it("restores a draft, says so, and refreshes Trash and then the books", async () => {
    const { world, desk, trace } = await trashWorld([draftRow()], [{ id: 7, deletedAt: DELETED_AT }]);
    await draw(world);
    desk.reply("restoreDraft", { document: serverDoc({ id: 7 }) });
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Restore: Tide" }));
    });
    expect(notice().textContent).toBe("Restored.");
    expect(document.activeElement).toBe(notice());
    expect(notice().getAttribute("role")).toBe("status");
    expect(trace.filter((step) => !step.startsWith("mark") && !step.startsWith("adopt"))).toEqual([
      "trash.refresh",
      "restoreDraft(7)",
      "clearMovedFor(draft:7)",
      "trash.refresh",
      "projects.refresh",
    ]);
  });

  it("offers to restore the book when the chapter's book is in Trash", async () => {
    const row = draftRow({ inBook: true, bookInTrash: true, word: "chapter" });
    const { world, desk } = await trashWorld([row], [{ id: 7, deletedAt: DELETED_AT, projectId: 40 }]);
    await draw(world);
    desk.fail("restoreDraft", new DeskApiError("in_trashed_book", { status: 409, projectId: 40 }));
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Restore: Tide" }));
    });
    expect(notice().textContent).toContain("This chapter belongs to a book in Trash. Restore the book to bring it back.");
    desk.reply("restoreProject", { project: { id: 40 }, restoredDraftIds: [] });
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Restore the book" }));
    });
    expect(desk.trace).toContain("restoreProject(40)");
    expect(notice().textContent).toBe("Restored.");
  });
});

describe("TrashView delete forever", () => {
  it("asks, deletes, and says the piece is gone", async () => {
    const { world, desk } = await trashWorld([draftRow()]);
    await draw(world);
    fireEvent.click(screen.getByRole("button", { name: "Delete forever: Tide" }));
    expect(screen.getByRole("alertdialog", { name: "Delete this poem forever?" })).toBeTruthy();
    desk.reply("purgeDraft", { purged: true });
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Delete forever" }));
    });
    expect(desk.trace).toContain("purgeDraft(7,3)");
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(notice().textContent).toBe("Deleted forever.");
    expect(world.projects.refresh).toHaveBeenCalled();
  });

  it("closes with the unsent-changes sentence when the local copy has unsent words", async () => {
    const { world, desk } = await trashWorld([draftRow()], [{ id: 7, deletedAt: DELETED_AT, dirty: true, syncState: "pending" }]);
    await draw(world);
    fireEvent.click(screen.getByRole("button", { name: "Delete forever: Tide" }));
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Delete forever" }));
    });
    expect(desk.trace).not.toContain("purgeDraft(7,3)");
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(notice().textContent).toBe(
      "This poem has changes on this desk that Lumeno does not have yet. Restore it and look before deleting it forever.",
    );
  });

  it("stays in the confirmation with the reach sentence when the service cannot be reached", async () => {
    const { world, desk } = await trashWorld([draftRow()]);
    await draw(world);
    fireEvent.click(screen.getByRole("button", { name: "Delete forever: Tide" }));
    desk.fail("purgeDraft", new DeskApiError("network"));
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Delete forever" }));
    });
    const dialog = screen.getByRole("alertdialog");
    expect(dialog.textContent).toContain("Couldn't reach localhost.");
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });
});
