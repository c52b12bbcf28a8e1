// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { TrashNotice as TrashNoticeRecord } from "../library";
import { TrashNotice, type TrashNoticeProps } from "./TrashNotice";

afterEach(cleanup);

const moved = (key = 1): TrashNoticeRecord => ({
  kind: "moved",
  target: { type: "draft", id: 12, wasInBook: true, word: "poem" },
  key,
});
const said = (over: Partial<Extract<TrashNoticeRecord, { kind: "said" }>> = {}): TrashNoticeRecord => ({
  kind: "said",
  text: "Restored as a loose poem. Its book is still in Trash.",
  tone: "polite",
  restoreBookId: null,
  takeFocus: true,
  key: 1,
  ...over,
});

function show(notice: TrashNoticeRecord, over: Partial<TrashNoticeProps> = {}) {
  const handlers = { onUndo: vi.fn(), onRestoreBook: vi.fn(), onClose: vi.fn() };
  const props = { notice, ...handlers, ...over };
  const view = render(
    <>
      <button type="button">elsewhere</button>
      <TrashNotice {...props} />
    </>,
  );
  const rerender = (next: TrashNoticeRecord) =>
    view.rerender(
      <>
        <button type="button">elsewhere</button>
        <TrashNotice {...props} notice={next} />
      </>,
    );
  return { ...handlers, rerender };
}

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;

describe("TrashNotice, moved", () => {
  it("offers Undo of the moved target and Close by key", () => {
    const { onUndo, onClose } = show(moved(4));
    expect(screen.getByRole("status").textContent).toContain("Moved to Trash.");
    fireEvent.click(button("Undo"));
    expect(onUndo).toHaveBeenCalledWith({ type: "draft", id: 12, wasInBook: true, word: "poem" });
    fireEvent.click(button("Close"));
    expect(onClose).toHaveBeenCalledWith(4);
  });

  it.each([
    { name: "idle", inertReason: null, busy: false, undo: true, close: true, reason: false },
    { name: "offline", inertReason: "Needs a connection", busy: false, undo: false, close: true, reason: true },
    { name: "busy", inertReason: null, busy: true, undo: false, close: false, reason: false },
  ])("$name", ({ inertReason, busy, undo, close, reason }) => {
    show(moved(), { inertReason, busy });
    expect(button("Undo").disabled).toBe(!undo);
    expect(button("Close").disabled).toBe(!close);
    expect(screen.queryByText("Needs a connection") !== null).toBe(reason);
    if (reason) expect(button("Undo").title).toBe("Needs a connection");
  });
});

describe("TrashNotice, said", () => {
  it("offers to restore the book it names", () => {
    const { onRestoreBook } = show(said({ restoreBookId: 31 }));
    fireEvent.click(button("Restore the book"));
    expect(onRestoreBook).toHaveBeenCalledWith(31);
  });

  it("has no restore without a book, and disables it while inert or busy", () => {
    show(said());
    expect(screen.queryByRole("button", { name: "Restore the book" })).toBeNull();
    cleanup();
    show(said({ restoreBookId: 31 }), { inertReason: "Needs a connection" });
    expect(button("Restore the book").disabled).toBe(true);
    cleanup();
    show(said({ restoreBookId: 31 }), { busy: true });
    expect(button("Restore the book").disabled).toBe(true);
  });

  it.each([
    { tone: "polite" as const, role: "status", edge: false },
    { tone: "alert" as const, role: "alert", edge: true },
  ])("a $tone notice is a $role region", ({ tone, role, edge }) => {
    show(said({ tone, text: "Couldn't reach Lumeno." }));
    const region = screen.getByRole(role);
    expect(region.textContent).toContain("Couldn't reach Lumeno.");
    expect(region.classList.contains("notice--alert")).toBe(edge);
  });
});

describe("TrashNotice focus", () => {
  const region = () => document.querySelector(".notice");

  it("takes focus for each new key, without scrolling", () => {
    const focus = vi.spyOn(HTMLElement.prototype, "focus");
    const { rerender } = show(moved(1));
    expect(document.activeElement).toBe(region());
    expect(focus).toHaveBeenLastCalledWith({ preventScroll: true });
    button("elsewhere").focus();
    rerender(moved(1));
    expect(document.activeElement).toBe(button("elsewhere"));
    rerender(said({ key: 2 }));
    expect(document.activeElement).toBe(region());
  });

  it("leaves focus where it is for a said notice that must not take it", () => {
    const { rerender } = show(moved(1));
    button("elsewhere").focus();
    rerender(said({ key: 2, takeFocus: false }));
    expect(document.activeElement).toBe(button("elsewhere"));
  });

  it("is a focus stop of its own", () => {
    show(moved());
    expect(region()?.getAttribute("tabindex")).toBe("-1");
  });
});
