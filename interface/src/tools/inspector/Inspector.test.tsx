// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { InspectorTabId } from "../../desktop/prefs";
import type { CapabilityState } from "../../session";
import { localDoc } from "../../writing-core/testing/fixtures";
import { INITIAL_SLOT as DEFAULT_SLOT } from "../reports";
import { Inspector } from "./Inspector";
import { InspectorHandle } from "./InspectorHandle";
import { worldOf, type WorldOptions } from "./testing/world";

afterEach(cleanup);

function mount(tab: InspectorTabId, options: WorldOptions = {}) {
  const onTab = vi.fn();
  const onClose = vi.fn();
  render(<Inspector doc={localDoc()} tab={tab} onTab={onTab} onClose={onClose} online onSay={vi.fn()} titles={null} />, {
    wrapper: worldOf(options),
  });
  return { onTab, onClose };
}

const tab = (name: string) => screen.getByRole("tab", { name: new RegExp(`^${name}`) });

describe("Inspector tabs", () => {
  it("a tab whose capability is absent reads Soon, is disabled, and asking for it opens and stores the first ready tab", () => {
    const { onTab } = mount("share", { capabilities: { share: "absent", workshop: "absent" } });
    expect((tab("Share") as HTMLButtonElement).disabled).toBe(true);
    expect(tab("Share").textContent).toBe("ShareSoon");
    expect(onTab).toHaveBeenCalledWith("reports");
    fireEvent.click(tab("Share"));
    expect(onTab).toHaveBeenCalledTimes(1);
  });

  it("with every capability absent the eyebrow reads INSPECTOR and the body Soon", () => {
    const all: Record<string, CapabilityState> = { workshop: "absent", reports: "absent", craft: "absent", versions_write: "absent", share: "absent" };
    const { onTab } = mount("workshop", { capabilities: all });
    expect(screen.getByText("INSPECTOR")).toBeTruthy();
    expect(screen.getByText("Soon", { selector: ".inspector__body" })).toBeTruthy();
    expect(onTab).not.toHaveBeenCalled();
  });

  it("while the account is still loading every tab is ready", () => {
    const unknown: Record<string, CapabilityState> = { workshop: "unknown", reports: "unknown", craft: "unknown", versions_write: "unknown", share: "unknown" };
    const { onTab } = mount("revisions", { capabilities: unknown });
    for (const name of ["Workshop", "Reports", "Craft", "Scaffold", "Revisions", "Share"]) expect((tab(name) as HTMLButtonElement).disabled).toBe(false);
    expect(onTab).not.toHaveBeenCalled();
  });

  it("only the selected tab is in the tab order and controls the panel, which is the workshop's", () => {
    const { onTab, onClose } = mount("workshop");
    expect(tab("Workshop").getAttribute("aria-selected")).toBe("true");
    expect(tab("Workshop").tabIndex).toBe(0);
    expect(tab("Workshop").getAttribute("aria-controls")).toBe("inspector-panel");
    expect(tab("Reports").tabIndex).toBe(-1);
    expect(tab("Reports").getAttribute("aria-controls")).toBeNull();
    expect(screen.getByRole("tabpanel").getAttribute("aria-labelledby")).toBe("inspector-tab-workshop");
    expect(screen.getByText("WORKSHOP")).toBeTruthy();
    fireEvent.click(tab("Reports"));
    expect(onTab).toHaveBeenCalledWith("reports");
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(onClose).toHaveBeenCalled();
  });

  it("marks the reports tab as running while a review run is in flight, not a text report", () => {
    mount("workshop", { reports: { state: { ...DEFAULT_SLOT, pending: { kind: "submit", toolKey: "poem-rater" } } } });
    expect(tab("Reports").textContent).toBe("ReportsRunning");
    cleanup();
    mount("workshop", { reports: { state: { ...DEFAULT_SLOT, pending: { kind: "report", reportKey: "meter" as never } } } });
    expect(tab("Reports").textContent).toBe("Reports");
  });
});

describe("InspectorHandle", () => {
  // jsdom has no PointerEvent; a MouseEvent carries the pointer's x just the same.
  if (typeof window.PointerEvent === "undefined") {
    class FakePointerEvent extends MouseEvent {
      readonly pointerId: number;
      constructor(type: string, init: PointerEventInit = {}) {
        super(type, init);
        this.pointerId = init.pointerId ?? 1;
      }
    }
    Object.defineProperty(window, "PointerEvent", { value: FakePointerEvent, configurable: true });
  }

  function handle(width: number) {
    const onPreview = vi.fn();
    const onCommit = vi.fn();
    render(<InspectorHandle width={width} onPreview={onPreview} onCommit={onCommit} />);
    return { el: screen.getByRole("separator", { name: "Inspector width" }), onPreview, onCommit };
  }

  it.each([
    ["ArrowRight", 320, 320],
    ["ArrowRight", 400, 384],
    ["ArrowLeft", 470, 480],
    ["ArrowLeft", 380, 396],
  ])("%s at %i commits %i", (key, width, committed) => {
    const { el, onCommit } = handle(width);
    fireEvent.keyDown(el, { key });
    expect(onCommit).toHaveBeenCalledWith(committed);
  });

  it("drags from the window's right edge, clamped to 320..480, and a cancel commits the current width", () => {
    act(() => {
      Object.defineProperty(window, "innerWidth", { value: 1_400, configurable: true });
    });
    const { el, onPreview, onCommit } = handle(380);
    expect(el.getAttribute("aria-valuenow")).toBe("380");
    fireEvent.pointerMove(el, { clientX: 1_000 });
    expect(onPreview).not.toHaveBeenCalled();
    fireEvent.pointerDown(el, { clientX: 1_020 });
    fireEvent.pointerMove(el, { clientX: 1_000 });
    fireEvent.pointerMove(el, { clientX: 700 });
    fireEvent.pointerMove(el, { clientX: 1_300 });
    expect(onPreview.mock.calls.map(([w]) => w)).toEqual([400, 480, 320]);
    fireEvent.pointerUp(el, { clientX: 990 });
    expect(onCommit).toHaveBeenCalledWith(410);
    fireEvent.pointerDown(el, { clientX: 990 });
    fireEvent.pointerCancel(el);
    expect(onCommit).toHaveBeenLastCalledWith(380);
  });
});
