// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { SidebarHandle, clampSidebarWidth } from "./SidebarHandle";

afterEach(cleanup);

// jsdom has no PointerEvent; without one the pointer's coordinates never reach the handler.
if (typeof window.PointerEvent === "undefined") {
  class PointerEventShim extends MouseEvent {
    readonly pointerId: number;
    constructor(type: string, init: PointerEventInit = {}) {
      super(type, init);
      this.pointerId = init.pointerId ?? 0;
    }
  }
  window.PointerEvent = PointerEventShim as unknown as typeof PointerEvent;
}

describe("clampSidebarWidth", () => {
  it.each([
    [250.4, 250],
    [199, 200],
    [612, 400],
    [Number.NaN, 232],
  ])("%s gives %s", (given, expected) => {
    expect(clampSidebarWidth(given)).toBe(expected);
  });
});

describe("SidebarHandle", () => {
  function drawHandle(width: number) {
    const onPreview = vi.fn();
    const onCommit = vi.fn();
    render(<SidebarHandle width={width} onPreview={onPreview} onCommit={onCommit} />);
    return { handle: screen.getByRole("separator", { name: "Sidebar width" }), onPreview, onCommit };
  }

  it("reports its width and steps 16 px with the arrow keys, never under 200", () => {
    const { handle, onCommit } = drawHandle(200);
    expect(handle.getAttribute("aria-valuenow")).toBe("200");
    fireEvent.keyDown(handle, { key: "ArrowLeft" });
    fireEvent.keyDown(handle, { key: "ArrowRight" });
    expect(onCommit.mock.calls).toEqual([[200], [216]]);
  });

  it("previews while dragged and commits where released, held to 400", () => {
    const { handle, onPreview, onCommit } = drawHandle(232);
    fireEvent.pointerMove(handle, { clientX: 300 });
    expect(onPreview).not.toHaveBeenCalled();
    fireEvent.pointerDown(handle, { clientX: 232, pointerId: 1 });
    fireEvent.pointerMove(handle, { clientX: 300 });
    fireEvent.pointerUp(handle, { clientX: 480, pointerId: 1 });
    expect(onPreview.mock.calls).toEqual([[300]]);
    expect(onCommit.mock.calls).toEqual([[400]]);
  });

  it("commits the last width when the window cancels the pointer", () => {
    const { handle, onCommit } = drawHandle(232);
    fireEvent.pointerDown(handle, { clientX: 232, pointerId: 1 });
    fireEvent.pointerMove(handle, { clientX: 260 });
    fireEvent(window, new Event("pointercancel"));
    fireEvent(window, new Event("pointercancel"));
    expect(onCommit.mock.calls).toEqual([[260]]);
  });
});
