// @vitest-environment jsdom
import { act, fireEvent, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { textToDoc } from "../../contract";
import type { LocalDocument } from "../../writing-core";
import { localDoc, T0 } from "../../writing-core/testing/fixtures";
import { book } from "../library/testing/books";
import { ROWS_PER_BLOCK } from "./DraftRowList";
import { Sidebar, type SidebarProps } from "./Sidebar";
import { here, makeEngine, makePrefs, makeWorld, renderScreen, type World } from "./testing/world";
import { stubStillIntersectionObserver } from "../../testing/stillObserver";

/// What React did with each draft row, by localId, through a wrapper that passes everything
/// on: `looked` when it compared a row's new props with its last, `rendered` when it rendered it.
const rows = vi.hoisted(() => ({ looked: [] as string[], rendered: [] as string[] }));
vi.mock("./DraftRow", async (importOriginal) => {
  const real = await importOriginal<typeof import("./DraftRow")>();
  const { createElement, memo } = await import("react");
  type Props = import("./DraftRow").DraftRowProps;
  const sameProps = (before: Props, after: Props) => {
    rows.looked.push(after.draft.localId);
    const keys = Object.keys(after) as Array<keyof Props>;
    return keys.length === Object.keys(before).length && keys.every((key) => Object.is(before[key], after[key]));
  };
  const Counted = memo((props: Props) => {
    rows.rendered.push(props.draft.localId);
    return createElement(real.DraftRow, props);
  }, sameProps);
  return { ...real, DraftRow: Counted };
});

function sidebarProps(over: Partial<SidebarProps> = {}): SidebarProps {
  return {
    activeLocalId: null,
    activeProjectId: null,
    onRequestRename: vi.fn(),
    onShowVersions: vi.fn(),
    onDeletePiece: vi.fn(),
    onDeleteProject: vi.fn(),
    onRestoreTrashed: vi.fn(),
    onKeepGone: vi.fn(),
    onDeleteGone: vi.fn(),
    goneBusy: false,
    trashOpen: false,
    onOpenNew: vi.fn(),
    onOpenedDraft: vi.fn(),
    ...over,
  };
}

function drawSidebar(world: World, props: SidebarProps = sidebarProps()) {
  return renderScreen(world, <Sidebar {...props} />, { routePath: "*", at: "/" });
}

const BOOK = book(40, { title: "Tides", pieceCount: 2 });
const inBook = (n: number, title: string) =>
  localDoc({ id: n, localId: `local-${n}`, title, contentJson: textToDoc(`${title} line`), body: `${title} line`, projectId: 40 });

describe("Sidebar grouping", () => {
  it("lists an expanded book's drafts under it in position order, and loose drafts apart", () => {
    const world = makeWorld();
    world.engine = makeEngine({
      documents: [inBook(2, "Second"), inBook(1, "First"), localDoc({ id: 9, localId: "local-9", title: "Stray" })],
    });
    world.projects = { ...world.projects, active: [BOOK], positions: new Map([[1, 0], [2, 1]]), ensurePositions: vi.fn(async () => undefined) };
    world.prefs = makePrefs({ expandedProjectIds: [40] });
    drawSidebar(world);

    const books = screen.getByText("Books").parentElement!;
    const titles = within(books).getAllByRole("button", { current: false }).map((b) => b.textContent);
    expect(titles.filter((t) => t?.startsWith("First") || t?.startsWith("Second"))).toEqual(["FirstFirst line", "SecondSecond line"]);
    expect(within(screen.getByText("Loose drafts").parentElement!).getByText("Stray")).toBeTruthy();
    expect(world.projects.ensurePositions).toHaveBeenCalledWith(BOOK);
  });

  it("lists every draft as loose without the projects capability", () => {
    const world = makeWorld();
    world.capabilities.projects = "absent";
    world.engine = makeEngine({ documents: [inBook(1, "First")] });
    world.projects = { ...world.projects, active: [BOOK] };
    drawSidebar(world);
    expect(screen.queryByText("Books")).toBeNull();
    expect(within(screen.getByText("Loose drafts").parentElement!).getByText("First")).toBeTruthy();
  });

  it("toggles a book's expansion in the preference and opens its page", () => {
    const world = makeWorld();
    world.projects = { ...world.projects, active: [BOOK] };
    world.prefs = makePrefs({ expandedProjectIds: [7] });
    drawSidebar(world);
    fireEvent.click(screen.getByRole("button", { name: "Tides, Poetry collection, 2 pieces" }));
    expect(world.prefs.setPrefs).toHaveBeenCalledWith({ expandedProjectIds: [7, 40] });
    fireEvent.click(screen.getByText("Tides"));
    expect(here(world)).toBe("/project/40");
  });

  it("says there is nothing yet once the engine is ready with every draft in Trash", () => {
    const world = makeWorld();
    world.engine = makeEngine({ documents: [localDoc({ deletedAt: "2026-01-05T09:00:00.000Z" })] });
    drawSidebar(world);
    expect(screen.getByText("No drafts yet")).toBeTruthy();
    expect(screen.getByText("In Trash — unsent changes")).toBeTruthy();
  });

  it("opens the set-aside list with its count", () => {
    const world = makeWorld();
    world.engine = makeEngine({ documents: [localDoc({ title: "Old", archivedAt: "2026-01-05T09:00:00.000Z" })] });
    world.projects = { ...world.projects, archived: [book(41, { title: "Shelved", archivedAt: "2026-01-05T09:00:00.000Z" })] };
    drawSidebar(world);
    expect(screen.queryByRole("list", { name: "Set aside" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Set aside · 2" }));
    const list = screen.getByRole("list", { name: "Set aside" });
    expect(within(list).getByText("Old")).toBeTruthy();
    expect(within(list).getByText("Shelved")).toBeTruthy();
  });

  it.each([
    [true, 3, false, "Trash (3)"],
    [true, null, false, "Trash"],
  ])("shows the Trash button while served (%s, count %s)", (served, count, open, label) => {
    const world = makeWorld();
    world.trash = { ...world.trash, served, count };
    drawSidebar(world, sidebarProps({ trashOpen: open }));
    fireEvent.click(screen.getByRole("button", { name: label }));
    expect(here(world)).toBe("/trash");
  });
});

describe("Sidebar rows", () => {
  it("renames with F2, sets aside with Ctrl+Backspace and opens on click, asking for the caret in the page", async () => {
    const world = makeWorld();
    const draft = localDoc({ title: "Tide", contentJson: textToDoc("\n  the sea at night  \nmore"), body: "the service's older copy" });
    world.engine = makeEngine({ documents: [draft] });
    const props = sidebarProps();
    drawSidebar(world, props);
    const main = screen.getByRole("button", { name: /^Tide/ });
    expect(main.textContent).toContain("the sea at night");
    fireEvent.keyDown(main, { key: "F2" });
    expect(props.onRequestRename).toHaveBeenCalledWith("local-0001");
    await act(async () => {
      fireEvent.keyDown(main, { key: "Backspace", ctrlKey: true });
    });
    expect(world.engine.archive).toHaveBeenCalledWith("local-0001", true);
    fireEvent.click(main);
    expect(here(world)).toBe("/desk/local-0001");
    expect(props.onOpenedDraft).toHaveBeenCalledWith("local-0001");
  });

  it("gives a gone draft its marker and menu, and ignores its rename and set-aside keys", () => {
    const world = makeWorld();
    const gone = localDoc({ serverGoneAt: "2026-01-05T09:00:00.000Z", dirty: true, syncState: "pending" });
    world.engine = makeEngine({ documents: [gone] });
    const props = sidebarProps();
    drawSidebar(world, props);
    const main = screen.getByRole("button", { name: /^Tide/ });
    expect(main.textContent).toContain("Words only on this desk");
    fireEvent.keyDown(main, { key: "F2" });
    fireEvent.keyDown(main, { key: "Backspace", metaKey: true });
    expect(props.onRequestRename).not.toHaveBeenCalled();
    expect(world.engine.archive).not.toHaveBeenCalled();
    fireEvent.keyDown(main, { key: "F10", shiftKey: true });
    fireEvent.click(screen.getByRole("menuitem", { name: "Keep as a new piece" }));
    expect(props.onKeepGone).toHaveBeenCalledWith(gone);
  });

  it("moves a draft through the menu and says a refused move in the note line", async () => {
    const world = makeWorld();
    const draft = localDoc({ id: 7, projectId: null });
    world.engine = makeEngine({ documents: [draft] });
    const movePiece = vi.fn(async () => {
      throw new Error("refused");
    });
    world.projects = { ...world.projects, active: [BOOK], movePiece };
    drawSidebar(world);
    fireEvent.click(screen.getByRole("button", { name: "Actions for Tide" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Move to" }));
    await act(async () => {
      fireEvent.click(screen.getByRole("menuitem", { name: "Tides" }));
    });
    expect(movePiece).toHaveBeenCalledWith(7, 40, null, null);
    expect(screen.getByRole("alert").textContent).toBe("That piece could not be moved.");
  });

  it("hands over the open draft's words before moving it", async () => {
    const world = makeWorld();
    const draft = localDoc({ id: 7, projectId: 40 });
    world.engine = makeEngine({ documents: [draft] });
    const movePiece = vi.fn(async () => undefined);
    world.projects = { ...world.projects, active: [BOOK], movePiece };
    world.prefs = makePrefs({ expandedProjectIds: [40] });
    const handOver = vi.fn(async () => undefined);
    drawSidebar(world, sidebarProps({ activeLocalId: "local-0001", handOverFor: () => handOver }));
    fireEvent.click(screen.getByRole("button", { name: "Actions for Tide" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Move to" }));
    await act(async () => {
      fireEvent.click(screen.getByRole("menuitem", { name: "Loose drafts" }));
    });
    expect(movePiece).toHaveBeenCalledWith(7, null, 40, handOver);
  });

  it("says a set-aside that the library could not keep", async () => {
    const world = makeWorld();
    world.engine = makeEngine({ documents: [localDoc()], archive: vi.fn(async () => Promise.reject(new Error("disk"))) });
    drawSidebar(world);
    fireEvent.click(screen.getByRole("button", { name: "Actions for Tide" }));
    await act(async () => {
      fireEvent.click(screen.getByRole("menuitem", { name: "Set aside" }));
    });
    expect(screen.getByRole("alert").textContent).toBe("That change could not be saved on this device.");
  });

  it("sets a book aside through its menu", async () => {
    const world = makeWorld();
    const archiveProject = vi.fn(async () => BOOK);
    world.projects = { ...world.projects, active: [BOOK], archiveProject };
    drawSidebar(world);
    fireEvent.click(screen.getByRole("button", { name: "Actions for Tides" }));
    await act(async () => {
      fireEvent.click(screen.getByRole("menuitem", { name: "Set aside" }));
    });
    expect(archiveProject).toHaveBeenCalledWith(40, true);
  });

  it("restores a draft in Trash through its menu", () => {
    const world = makeWorld();
    const trashed = localDoc({ deletedAt: "2026-01-05T09:00:00.000Z" });
    world.engine = makeEngine({ documents: [trashed] });
    const props = sidebarProps();
    drawSidebar(world, props);
    fireEvent.click(screen.getByRole("button", { name: "Actions for Tide" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Restore" }));
    expect(props.onRestoreTrashed).toHaveBeenCalledWith(trashed);
  });
});

describe("Sidebar menus", () => {
  const draft = localDoc({ id: 7 });
  it.each([
    ["Rename", (p: SidebarProps) => expect(p.onRequestRename).toHaveBeenCalledWith("local-0001")],
    ["Show versions", (p: SidebarProps) => expect(p.onShowVersions).toHaveBeenCalledWith("local-0001")],
    ["Move to Trash", (p: SidebarProps) => expect(p.onDeletePiece).toHaveBeenCalledWith(draft)],
  ])("a draft's %s goes to the shell", (label, check) => {
    const world = makeWorld();
    world.trash = { ...world.trash, served: true };
    world.engine = makeEngine({ documents: [draft] });
    const props = sidebarProps();
    drawSidebar(world, props);
    fireEvent.contextMenu(screen.getByRole("button", { name: /^Tide/ }), { clientX: 20, clientY: 30 });
    fireEvent.click(screen.getByRole("menuitem", { name: label }));
    check(props);
  });

  it("renames a book on its page and sends a set-aside book to Trash", () => {
    const world = makeWorld();
    world.trash = { ...world.trash, served: true };
    const shelved = book(41, { title: "Shelved", archivedAt: "2026-01-05T09:00:00.000Z" });
    world.projects = { ...world.projects, active: [BOOK], archived: [shelved] };
    const props = sidebarProps();
    drawSidebar(world, props);
    fireEvent.click(screen.getByRole("button", { name: "Set aside · 1" }));
    fireEvent.click(screen.getByRole("button", { name: "Actions for Shelved" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Move to Trash" }));
    expect(props.onDeleteProject).toHaveBeenCalledWith(shelved);
    fireEvent.click(screen.getByRole("button", { name: "Actions for Tides" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Rename…" }));
    expect(here(world)).toBe("/project/40?rename=1");
  });
});

describe("Sidebar head and foot", () => {
  it("opens the New menu from its button once the engine is ready", () => {
    const world = makeWorld();
    world.engine = makeEngine({ status: "starting" });
    const props = sidebarProps();
    const view = drawSidebar(world, props);
    expect((screen.getByRole("button", { name: "New" }) as HTMLButtonElement).disabled).toBe(true);
    world.engine = makeEngine({ status: "ready" });
    view.rerender();
    const button = screen.getByRole("button", { name: "New" });
    fireEvent.click(button);
    expect(props.onOpenNew).toHaveBeenCalledWith(button);
  });

  it("signs out at once when nothing waits", () => {
    const world = makeWorld();
    drawSidebar(world);
    fireEvent.click(screen.getByRole("button", { name: "Sign out" }));
    expect(world.auth.signOut).toHaveBeenCalled();
  });

  it("asks first with two edits waiting and keeps asking when Sync first fails", async () => {
    const world = makeWorld();
    let failFlush!: (error: Error) => void;
    world.engine = makeEngine({
      waitingToSend: 2,
      flush: vi.fn(() => new Promise<void>((_, reject) => (failFlush = reject))),
    });
    drawSidebar(world);
    fireEvent.click(screen.getByRole("button", { name: "Sign out" }));
    expect(world.auth.signOut).not.toHaveBeenCalled();
    expect(screen.getByText("2 edits haven't reached Lumeno yet.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Sync first" }));
    const sending = screen.getByRole("button", { name: "Sending…" }) as HTMLButtonElement;
    expect(sending.disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Sign out anyway" }) as HTMLButtonElement).disabled).toBe(true);
    await act(async () => failFlush(new Error("offline")));
    expect(screen.getByText(/Lumeno could not be reached just now/)).toBeTruthy();
    expect(world.auth.signOut).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Sign out anyway" }));
    expect(world.auth.signOut).toHaveBeenCalledTimes(1);
  });

  it("keeps asking with the note when the flush ends but edits still wait to send", async () => {
    const world = makeWorld();
    world.engine = makeEngine({ waitingToSend: 2, countWaiting: vi.fn(async () => 2) });
    drawSidebar(world);
    fireEvent.click(screen.getByRole("button", { name: "Sign out" }));
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Sync first" }));
    });
    expect(world.engine.flush).toHaveBeenCalled();
    expect(world.auth.signOut).not.toHaveBeenCalled();
    expect(screen.getByText(/Lumeno could not be reached just now/)).toBeTruthy();
    expect((screen.getByRole("button", { name: "Sync first" }) as HTMLButtonElement).disabled).toBe(false);
  });

  it("syncs then signs out, and names the drafts only on this desk", async () => {
    const world = makeWorld();
    world.engine = makeEngine({ waitingToSend: 1, documents: [localDoc({ serverGoneAt: "2026-01-05T09:00:00.000Z" })] });
    drawSidebar(world);
    fireEvent.click(screen.getByRole("button", { name: "Sign out" }));
    expect(screen.getByText("1 edit hasn't reached Lumeno yet.")).toBeTruthy();
    expect(screen.getByText("1 deleted-forever piece stays only on this desk.")).toBeTruthy();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Sync first" }));
    });
    expect(world.engine.flush).toHaveBeenCalled();
    expect(world.auth.signOut).toHaveBeenCalled();
  });
});

describe("Sidebar rendering after a change", () => {
  const at = (minute: number) => new Date(Date.UTC(2026, 0, 5, 9, minute)).toISOString();
  const loose = Array.from({ length: 90 }, (_, i) => localDoc({ id: 100 + i, localId: `loose-${i}`, title: `Loose ${i}`, editedAt: at(90 - i) }));
  const library: LocalDocument[] = [
    ...loose,
    inBook(1, "First"),
    localDoc({ id: 200, localId: "aside-1", title: "Aside", archivedAt: T0 }),
    localDoc({ id: 201, localId: "trashed-1", title: "Trashed", deletedAt: T0, dirty: true, syncState: "pending" }),
  ];
  const changed = (localId: string, over: Partial<LocalDocument>) =>
    library.map((doc) => (doc.localId === localId ? { ...doc, ...over } : doc));

  it.each<[string, string, Partial<LocalDocument>]>([
    ["an edit of the newest draft", "loose-0", { editedAt: at(95), contentJson: textToDoc("new words") }],
    ["a change that keeps a draft's place in the middle", "loose-45", { title: "Renamed" }],
    ["a change of a book's piece", "local-1", { title: "First, again" }],
    ["a change of a set-aside draft", "aside-1", { title: "Aside, again" }],
    ["a change of a draft in Trash", "trashed-1", { title: "Trashed, again" }],
  ])("renders only its row again and looks only at its block: %s", (_name, localId, over) => {
    const world = makeWorld();
    world.engine = makeEngine({ documents: library });
    world.projects = { ...world.projects, active: [BOOK], positions: new Map([[1, 0]]), ensurePositions: vi.fn(async () => undefined) };
    world.prefs = makePrefs({ expandedProjectIds: [40] });
    const view = drawSidebar(world);
    fireEvent.click(screen.getByRole("button", { name: "Set aside · 1" }));
    rows.looked.length = 0;
    rows.rendered.length = 0;
    world.engine = makeEngine({ documents: changed(localId, over) });
    view.rerender();
    expect(rows.rendered).toEqual([localId]);
    // Only the rows of the changed row's block are looked at, not the library's.
    expect(rows.looked).toContain(localId);
    expect(rows.looked.length).toBeLessThanOrEqual(ROWS_PER_BLOCK);
  });

  it("renders no row again when only what the menus are built from changes, and an open menu follows it", () => {
    const world = makeWorld();
    world.engine = makeEngine({ documents: library });
    const view = drawSidebar(world);
    fireEvent.click(screen.getByRole("button", { name: "Actions for Loose 1" }));
    expect((screen.getByRole("menuitem", { name: "Move to" }) as HTMLButtonElement).disabled).toBe(true);
    rows.rendered.length = 0;
    world.projects = { ...world.projects, active: [BOOK] };
    world.trash = { ...world.trash, served: true };
    view.rerender();
    expect(rows.rendered).toEqual([]);
    fireEvent.click(screen.getByRole("menuitem", { name: "Move to" }));
    expect(screen.getByRole("menuitem", { name: "Tides" })).toBeTruthy();
  });

  it.each([
    ["loose drafts", "Loose drafts", null],
    ["an expanded book's pieces", "Books", 40],
  ] as const)("renders the %s near the view, not every draft of a long library", (_name, heading, projectId) => {
    stubStillIntersectionObserver();
    try {
      const world = makeWorld();
      const many = Array.from({ length: 1_000 }, (_, i) =>
        localDoc({ id: 1_000 + i, localId: `many-${i}`, title: `Many ${i}`, editedAt: at(i % 60), projectId }),
      );
      world.engine = makeEngine({ documents: many });
      world.projects = { ...world.projects, active: [BOOK], ensurePositions: vi.fn(async () => undefined) };
      world.prefs = makePrefs({ expandedProjectIds: [40] });
      drawSidebar(world);
      const section = screen.getByText(heading).parentElement!;
      expect(section.querySelectorAll(".draft-row")).toHaveLength(ROWS_PER_BLOCK);
      expect(section.querySelector(".sidebar__rest")!.getAttribute("aria-hidden")).toBe("true");
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("draws no rows while the shell is about to reopen the last draft, and draws them a turn after the desk's first frame", () => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (frame: FrameRequestCallback) => frames.push(frame));
    vi.stubGlobal("cancelAnimationFrame", () => undefined);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      const world = makeWorld();
      world.engine = makeEngine({ documents: library });
      const drawn = () => document.querySelectorAll(".draft-row").length;
      const view = renderScreen(world, <Sidebar {...sidebarProps({ reopening: true })} />, { routePath: "*", at: "/" });
      expect(screen.getByText("Loose drafts")).toBeTruthy();
      expect(drawn()).toBe(0);
      view.rerender(<Sidebar {...sidebarProps({ reopening: false, activeLocalId: "loose-3" })} />);
      expect(drawn()).toBe(0);
      act(() => frames.shift()!(16));
      expect(drawn()).toBe(0);
      act(() => vi.runAllTimers());
      expect(drawn()).toBeGreaterThan(loose.length);
      expect(screen.getByRole("button", { current: "page" }).textContent).toContain("Loose 3");
    } finally {
      vi.useRealTimers();
      vi.unstubAllGlobals();
    }
  });

  it("moves a draft edited last to the top and keeps every other row in its place", () => {
    const world = makeWorld();
    world.engine = makeEngine({ documents: library });
    const view = drawSidebar(world);
    const moved = changed("loose-60", { editedAt: at(95) });
    world.engine = makeEngine({ documents: [moved.find((doc) => doc.localId === "loose-60")!, ...moved.filter((doc) => doc.localId !== "loose-60")] });
    view.rerender();
    const titles = within(screen.getByText("Loose drafts").parentElement!)
      .getAllByRole("button", { current: false })
      .filter((button) => button.className === "draft-row__main")
      .map((button) => button.querySelector(".draft-row__title")!.textContent);
    const listed = moved.filter((doc) => doc.localId !== "loose-60" && !doc.archivedAt && !doc.deletedAt);
    expect(titles).toEqual(["Loose 60", ...listed.map((doc) => doc.title)]);
  });
});
