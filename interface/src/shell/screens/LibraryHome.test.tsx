// @vitest-environment jsdom
import { act, fireEvent, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { ArcContext, UNPROVIDED_ARC, type ArcState } from "../../progress/arc";
import { overview } from "../../progress/arc/testing/arcRecords";
import { textToDoc } from "../../contract";
import { localDoc } from "../../writing-core/testing/fixtures";
import { editTimeLabel } from "../../screen-kit";
import { ROWS_PER_STEP } from "../../screen-kit/useRowsNearView";
import { LibraryHome, homeLists } from "./LibraryHome";
import { here, makeEngine, makeShell, makeWorld, renderScreen } from "./testing/world";
import { stubStillIntersectionObserver } from "../../testing/stillObserver";

/// The edit times rows asked to be labelled: one per row drawn.
const labelled = vi.hoisted(() => [] as string[]);
vi.mock("../../screen-kit", async (importOriginal) => {
  const real = await importOriginal<typeof import("../../screen-kit")>();
  return {
    ...real,
    editTimeLabel: (time: string, ...rest: unknown[]) => {
      labelled.push(time);
      return (real.editTimeLabel as (...args: unknown[]) => string)(time, ...rest);
    },
  };
});

const GONE_AT = "2026-01-05T09:00:00.000Z";

describe("homeLists", () => {
  it("keeps engine order, leaves Trash out but keeps gone drafts, and puts set-aside ones apart", () => {
    const a = localDoc({ localId: "a" });
    const trashed = localDoc({ localId: "t", deletedAt: GONE_AT });
    const goneTrashed = localDoc({ localId: "g", deletedAt: GONE_AT, serverGoneAt: GONE_AT });
    const aside = localDoc({ localId: "s", archivedAt: GONE_AT });
    const b = localDoc({ localId: "b" });
    const lists = homeLists([a, trashed, goneTrashed, aside, b]);
    expect(lists.main.map((d) => d.localId)).toEqual(["a", "g", "b"]);
    expect(lists.archived.map((d) => d.localId)).toEqual(["s"]);
  });
});

describe("LibraryHome", () => {
  it("lists drafts with preview and chip, and opens a draft's desk", () => {
    const world = makeWorld();
    world.engine = makeEngine({
      documents: [
        localDoc({ localId: "a", title: "Harbour", contentJson: textToDoc("gulls over the quay"), body: "the service's older copy" }),
        localDoc({ localId: "b", title: "Moor", body: "heather", syncState: "pending", dirty: true }),
      ],
    });
    renderScreen(world, <LibraryHome />);
    const harbour = screen.getByRole("button", { name: /^Harbour/ });
    expect(harbour.textContent).toContain("gulls over the quay");
    expect(harbour.textContent).not.toContain("older copy");
    expect(harbour.querySelector(".sync-chip")).toBeNull();
    expect(screen.getByRole("button", { name: /^Moor/ }).textContent).toContain("Unsent");
    fireEvent.click(harbour);
    expect(here(world)).toBe("/desk/a");
  });

  it("shows the empty state only once the engine is ready", () => {
    const world = makeWorld();
    world.engine = makeEngine({ status: "starting" });
    const view = renderScreen(world, <LibraryHome />);
    expect(screen.queryByText("Nothing here yet.")).toBeNull();
    expect((screen.getByRole("button", { name: "New" }) as HTMLButtonElement).disabled).toBe(true);
    world.engine = makeEngine({ status: "ready" });
    view.rerender();
    expect(screen.getByText("Nothing here yet.")).toBeTruthy();
    expect(screen.getByText(/to start a poem, a story or a book/)).toBeTruthy();
  });

  it("opens the New menu at its own button", () => {
    const world = makeWorld();
    renderScreen(world, <LibraryHome />);
    const button = screen.getByRole("button", { name: "New" });
    fireEvent.click(button);
    expect(world.shell.openNew).toHaveBeenCalledWith(button);
  });

  it("shows the engine's error as an alert", () => {
    const world = makeWorld();
    world.engine = makeEngine({ status: "unavailable", error: "This library could not be read." });
    renderScreen(world, <LibraryHome />);
    expect(screen.getAllByRole("alert").some((el) => el.textContent === "This library could not be read.")).toBe(true);
  });

  it("opens the Archived list with its count", () => {
    const world = makeWorld();
    world.engine = makeEngine({ documents: [localDoc({ localId: "s", title: "Old", archivedAt: GONE_AT })] });
    renderScreen(world, <LibraryHome />);
    expect(screen.queryByText("Old")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Archived · 1" }));
    expect(within(screen.getByRole("list", { name: "Archived" })).getByText("Old")).toBeTruthy();
  });

  it("offers keep and delete under a gone draft, disabled while a gone flow runs", () => {
    const world = makeWorld();
    const gone = localDoc({ localId: "g", title: "Lost", serverGoneAt: GONE_AT });
    world.engine = makeEngine({ documents: [gone] });
    const view = renderScreen(world, <LibraryHome />);
    expect(screen.getByRole("button", { name: /^Lost/ }).textContent).toContain("Words only on this desk");
    fireEvent.click(screen.getByRole("button", { name: "Keep as a new piece: Lost" }));
    fireEvent.click(screen.getByRole("button", { name: "Delete from this desk: Lost" }));
    expect(world.shell.gone.keep).toHaveBeenCalledWith(gone);
    expect(world.shell.gone.remove).toHaveBeenCalledWith(gone);
    world.shell = makeShell({ gone: { ...world.shell.gone, busy: true } });
    view.rerender();
    expect((screen.getByRole("button", { name: "Keep as a new piece: Lost" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("draws again only the rows of drafts that changed, though the shell changed too", () => {
    const at = (minute: number) => new Date(Date.UTC(2026, 0, 5, 9, minute)).toISOString();
    const drafts = Array.from({ length: 30 }, (_, i) => localDoc({ localId: `d-${i}`, title: `Draft ${i}`, editedAt: at(40 - i) }));
    const world = makeWorld();
    world.engine = makeEngine({ documents: drafts });
    labelled.length = 0;
    const view = renderScreen(world, <LibraryHome />);
    expect(labelled).toHaveLength(30);
    labelled.length = 0;
    const arrived = localDoc({ localId: "new-1", title: "Arrived", editedAt: at(50) });
    const changed = { ...drafts[10]!, title: "Draft 10, again", editedAt: at(45) };
    world.engine = makeEngine({ documents: [changed, arrived, ...drafts.filter((doc) => doc !== drafts[10])] });
    world.shell = makeShell({ gone: { ...world.shell.gone } });
    view.rerender();
    expect(labelled.sort()).toEqual([changed.editedAt, arrived.editedAt].sort());
  });

  it("draws the rows near the view of a long library, and more as focus moves into its last rows", async () => {
    stubStillIntersectionObserver();
    try {
      const world = makeWorld();
      world.engine = makeEngine({ documents: Array.from({ length: 1_000 }, (_, i) => localDoc({ localId: `d-${i}`, title: `Draft ${i}` })) });
      renderScreen(world, <LibraryHome />);
      const list = () => screen.getByRole("list");
      const rows = () => list().querySelectorAll(".home-row").length;
      // Frames go by; nothing near the view asked for more.
      await act(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      expect(rows()).toBe(ROWS_PER_STEP);
      expect(list().lastElementChild!.getAttribute("aria-hidden")).toBe("true");
      fireEvent.focusIn(screen.getByRole("button", { name: /^Draft 95\b/ }));
      expect(rows()).toBe(2 * ROWS_PER_STEP);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("reads a row's edit time again when the day turns, though its draft did not change", () => {
    vi.useFakeTimers();
    try {
      vi.setSystemTime(new Date(2026, 11, 17, 23, 50));
      const edited = new Date(2026, 11, 17, 23, 40).toISOString();
      const world = makeWorld();
      world.engine = makeEngine({ documents: [localDoc({ localId: "a", title: "Harbour", editedAt: edited })] });
      renderScreen(world, <LibraryHome />);
      const time = () => screen.getByRole("button", { name: /^Harbour/ }).querySelector(".home-row__time")!.textContent;
      expect(time()).toBe(editTimeLabel(edited, Date.now()));
      act(() => void vi.advanceTimersByTime(11 * 60 * 1_000));
      expect(time()).toBe(editTimeLabel(edited, Date.now()));
      expect(time()).not.toBe(editTimeLabel(edited, new Date(2026, 11, 17, 23, 50).getTime()));
    } finally {
      vi.useRealTimers();
    }
  });

  it("holds its lists back while the shell is about to reopen the last draft", () => {
    const world = makeWorld();
    world.engine = makeEngine({ documents: [localDoc({ localId: "a", title: "Harbour" }), localDoc({ localId: "s", title: "Old", archivedAt: GONE_AT })] });
    world.shell = makeShell({ reopening: true });
    const view = renderScreen(world, <LibraryHome />);
    expect(screen.queryByRole("button", { name: /^Harbour/ })).toBeNull();
    expect(screen.queryByRole("button", { name: "Archived · 1" })).toBeNull();
    expect(screen.queryByText("Nothing here yet.")).toBeNull();
    world.shell = makeShell({ reopening: false });
    view.rerender();
    expect(screen.getByRole("button", { name: /^Harbour/ })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Archived · 1" })).toBeTruthy();
  });

  it("passes the shell's sentence to its status line", () => {
    const world = makeWorld();
    world.shell = makeShell({ sentence: { text: "Saved report.pdf.", tone: "polite" } });
    renderScreen(world, <LibraryHome />);
    expect(screen.getByText("Saved report.pdf.")).toBeTruthy();
  });

  describe("the arc region", () => {
    const withArc = (arc: ArcState) => (
      <ArcContext.Provider value={arc}>
        <LibraryHome />
      </ArcContext.Provider>
    );

    it("reads the overview when shown and after every pull", () => {
      const world = makeWorld();
      const refresh = vi.fn(async () => undefined);
      const view = renderScreen(world, withArc({ ...UNPROVIDED_ARC, capability: "available", refresh }));
      expect(refresh).toHaveBeenCalledTimes(1);
      view.rerender();
      expect(refresh).toHaveBeenCalledTimes(1);
      world.engine = makeEngine({ lastPullAt: GONE_AT });
      view.rerender();
      expect(refresh).toHaveBeenCalledTimes(2);
    });

    it("asks through the shell, shows its refusal and opens a listed report", () => {
      const world = makeWorld();
      world.shell = makeShell({ arc: { pending: false, refusal: "Sign in to ask for your arc.", ask: vi.fn() } });
      const arc: ArcState = { ...UNPROVIDED_ARC, capability: "available", read: "settled", overview: overview([12], { eligible: true }) };
      renderScreen(world, withArc(arc));
      const region = screen.getByRole("region", { name: "Your writing arc" });
      expect(within(region).getByRole("alert").textContent).toBe("Sign in to ask for your arc.");
      fireEvent.click(within(region).getByRole("button", { name: "Write my arc" }));
      expect(world.shell.arc.ask).toHaveBeenCalledTimes(1);
      fireEvent.click(within(region).getAllByRole("button").find((button) => button.textContent?.includes("Written from"))!);
      expect(here(world)).toBe("/arc/12");
    });
  });
});
