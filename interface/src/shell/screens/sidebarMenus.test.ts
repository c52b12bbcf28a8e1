import { describe, expect, it, vi } from "vitest";
import { type Project } from "../../contract";
import { replySamples } from "../../contract/samples";
import type { LocalDocument } from "../../writing-core";
import { localDoc } from "../../writing-core/testing/fixtures";
import type { ContextMenuItem } from "../../screen-kit/contextMenuItem";
import { actionsButtonAnchor, keyboardAnchor } from "../../screen-kit/menuPlacement";
import {
  bookMenuItems,
  draftMenuItems,
  goneDraftMenuItems,
  trashedDraftMenuItems,
  type DraftMenuActions,
  type MenuConditions,
} from "./sidebarMenus";

const AT = "2026-03-01T10:00:00Z";
const book = (id: number, title: string, archivedAt: string | null = null): Project => ({
  ...(replySamples.Project as Project),
  id,
  title,
  archivedAt,
});
const READY: MenuConditions = { projects: "available", delete: "available", online: true, trashServed: true };

/// Each item as "label", "label [disabled]" or "label [disabled: reason]", a rule as "---".
function shape(items: readonly ContextMenuItem[]): string[] {
  return items.flatMap((item) => {
    const state = item.disabled ? (item.reason ? ` [disabled: ${item.reason}]` : " [disabled]") : "";
    const sub = item.submenu ? ` > ${item.submenu.map((s) => s.label).join(" | ") || "(empty)"}` : "";
    return [...(item.separated ? ["---"] : []), `${item.label}${state}${sub}`];
  });
}

function actions() {
  return {
    open: vi.fn<() => void>(),
    rename: vi.fn<() => void>(),
    moveTo: vi.fn<(bookId: number | null) => void>(),
    toggleSetAside: vi.fn<() => void>(),
    showVersions: vi.fn<() => void>(),
    delete: vi.fn<() => void>(),
  };
}

const draftMenu = (over: Partial<LocalDocument>, conditions: Partial<MenuConditions> = {}, books = [book(1, "Salt"), book(2, "Tides")], acts: DraftMenuActions = actions()) =>
  draftMenuItems(localDoc({ id: 7, ...over }), books, { ...READY, ...conditions }, acts);

describe("draft row menu", () => {
  it("offers every action of a filed draft, moving only to other books or out of its book", () => {
    expect(shape(draftMenu({ projectId: 1 }))).toEqual([
      "Open",
      "Rename",
      "Move to > Loose drafts | Tides",
      "Set aside",
      "Show versions",
      "---",
      "Move to Trash",
    ]);
  });

  it("runs each action", () => {
    const acts = actions();
    const items = draftMenu({ projectId: 1, archivedAt: AT }, {}, undefined, acts);
    const byLabel = new Map(items.map((item) => [item.label, item]));
    byLabel.get("Open")!.onSelect!();
    byLabel.get("Rename")!.onSelect!();
    byLabel.get("Restore")!.onSelect!();
    byLabel.get("Show versions")!.onSelect!();
    byLabel.get("Move to Trash")!.onSelect!();
    byLabel.get("Move to")!.submenu![0]!.onSelect!();
    byLabel.get("Move to")!.submenu![1]!.onSelect!();
    expect([acts.open, acts.rename, acts.toggleSetAside, acts.showVersions, acts.delete].map((f) => f.mock.calls.length)).toEqual([1, 1, 1, 1, 1]);
    expect(acts.moveTo.mock.calls).toEqual([[null], [2]]);
  });

  it.each([
    ["a loose draft with no other books", { projectId: null }, {}, [], "Move to [disabled: No books yet] > (empty)"],
    ["a draft without a server id", { id: null }, {}, [], "Move to [disabled] > (empty)"],
    ["books offline", { projectId: null }, { online: false }, undefined, "Move to [disabled: Needs a connection] > Salt | Tides"],
    ["books not offered", { projectId: null }, { projects: "absent" }, undefined, "Move to [disabled: Soon] > Salt | Tides"],
  ] as const)("Move to for %s", (_case, over, conditions, books, item) => {
    const menu = draftMenu(over, conditions, books === undefined ? undefined : [...books]);
    expect(shape(menu)[2]).toBe(item);
  });

  it.each([
    ["trash served", {}, {}, true, "Move to Trash"],
    ["no trash", {}, { trashServed: false }, true, "Delete…"],
    ["no server id", { id: null }, {}, true, "Move to Trash [disabled]"],
    ["no delete handler", {}, {}, false, "Move to Trash [disabled]"],
    ["delete not offered", {}, { delete: "absent" }, true, "Move to Trash [disabled: Soon]"],
    ["offline", {}, { online: false }, true, "Move to Trash [disabled: Needs a connection]"],
    ["in conflict, trash served", { syncState: "conflict", conflict: {} as LocalDocument["conflict"] }, {}, true, "Move to Trash [disabled: Resolve its unsent changes first.]"],
    ["in error, no trash", { syncState: "error" }, { trashServed: false }, true, "Delete…"],
  ] as const)("delete item: %s", (_case, over, conditions, withHandler, item) => {
    const acts = actions();
    const menu = draftMenu(over, conditions, undefined, withHandler ? acts : { ...acts, delete: null });
    expect(shape(menu).at(-1)).toBe(item);
  });

  it("disables Show versions without a server id", () => {
    expect(shape(draftMenu({ id: null }))[4]).toBe("Show versions [disabled]");
  });
});

describe("gone and trashed draft menus", () => {
  it.each([false, true])("gone draft menu, flow running %s", (busy) => {
    const items = goneDraftMenuItems({ open: vi.fn(), keep: vi.fn(), remove: vi.fn(), busy });
    const mark = busy ? " [disabled]" : "";
    expect(shape(items)).toEqual(["Open", `Keep as a new piece${mark}`, "---", `Delete from this desk…${mark}`]);
  });

  it.each([
    [{ id: 7 }, true, "Restore"],
    [{ id: 7 }, false, "Restore [disabled: Needs a connection]"],
    [{ id: null }, true, "Restore [disabled]"],
  ] as const)("trashed draft %o online %s", (over, online, restore) => {
    expect(shape(trashedDraftMenuItems(localDoc({ ...over, deletedAt: AT }), online, { open: vi.fn(), restore: vi.fn() }))).toEqual([
      "Open",
      restore,
    ]);
  });
});

describe("book row menu", () => {
  const acts = { open: vi.fn(), rename: vi.fn(), toggleSetAside: vi.fn(), delete: vi.fn() };
  it.each([
    ["an active book has no delete item", book(1, "Salt"), READY, acts, ["Open", "Rename…", "Set aside"]],
    ["a set-aside book moves to Trash", book(1, "Salt", AT), READY, acts, ["Open", "Rename…", "Restore", "---", "Move to Trash"]],
    ["without trash it is deleted", book(1, "Salt", AT), { ...READY, trashServed: false }, acts, ["Open", "Rename…", "Restore", "---", "Delete book…"]],
    [
      "offline",
      book(1, "Salt", AT),
      { ...READY, online: false },
      acts,
      ["Open", "Rename…", "Restore [disabled: Needs a connection]", "---", "Move to Trash [disabled: Needs a connection]"],
    ],
    ["no delete handler", book(1, "Salt", AT), READY, { ...acts, delete: null }, ["Open", "Rename…", "Restore", "---", "Move to Trash [disabled]"]],
  ] as const)("%s", (_case, project, conditions, handlers, expected) => {
    expect(shape(bookMenuItems(project, conditions, handlers))).toEqual(expected);
  });
});

describe("row menu anchors", () => {
  it("opens 160 px left of and 2 px below the ⋯ button, or 24 px into the main button's bottom edge", () => {
    expect(actionsButtonAnchor({ left: 300, bottom: 40 })).toEqual({ x: 140, y: 42 });
    expect(keyboardAnchor({ left: 12, bottom: 40 })).toEqual({ x: 36, y: 40 });
  });
});
