// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import type { ScansionLine } from "../../contract";
import type { GutterCell } from "./docLines";
import { GutterLane, type GutterLaneProps } from "./GutterLane";

afterEach(cleanup);

function cell(line: number, syllables: number, rhymeLetter: string | null, meterHint: string | null = null): GutterCell {
  const analysis: ScansionLine = { index: line - 1, text: `line ${line}`, syllables, words: [], pattern: "", meterHint, rhymeLetter, endWord: null };
  return { line, analysis, top: (line - 1) * 33 };
}

const cells = [cell(1, 6, "A", "iambic trimeter"), cell(2, 10, "B"), cell(4, 6, "a", "free verse")];

function mount(props: Partial<GutterLaneProps> = {}) {
  const trace: string[] = [];
  const all: GutterLaneProps = {
    cells,
    form: "full",
    edge: 10,
    width: 60,
    focusLine: null,
    onOpen: (line) => trace.push(`open:${line}`),
    onMeasure: (w) => trace.push(`measure:${w.full}/${w.reduced}/${w.minimal}`),
    onLeave: () => trace.push("leave"),
    ...props,
  };
  const view = render(<GutterLane {...all} />);
  return { trace, view, rerender: (more: Partial<GutterLaneProps>) => view.rerender(<GutterLane {...all} {...more} />) };
}

const button = (line: number) => screen.getByRole("button", { name: new RegExp(`^Line ${line}:`) });
const tabbable = () => screen.getAllByRole("button").filter((b) => b.tabIndex === 0).map((b) => b.textContent);

describe("GutterLane cells", () => {
  it("names each count by its line and shows letter and meter beside it, hidden from assistive technology", () => {
    mount();
    const lane = screen.getByRole("list", { name: "Gutter" });
    expect(lane.className).toBe("lane");
    expect(lane.style.left).toBe("10px");
    expect(lane.style.width).toBe("60px");
    expect(button(1).getAttribute("aria-label")).toBe("Line 1: 6 syllables, iambic trimeter, rhyme A — open per-word correction");
    const first = button(1).parentElement!;
    expect(first.style.top).toBe("0px");
    expect(first.querySelector(".lane__letter--a")?.textContent).toBe("A");
    expect(first.querySelector(".lane__meter")?.textContent).toBe("ia·3");
    expect(first.querySelector(".lane__letter")?.getAttribute("aria-hidden")).toBe("true");
    expect(first.querySelector(".lane__meter")?.getAttribute("aria-hidden")).toBe("true");
    // A lower-case letter has no family, so nothing is drawn for it.
    expect(button(4).parentElement!.querySelector(".lane__letter")).toBeNull();
    expect(button(4).parentElement!.querySelector(".lane__meter")?.textContent).toBe("free verse");
  });

  it.each([
    { form: "reduced", letter: true, meter: false },
    { form: "minimal", letter: false, meter: false },
  ] as const)("a $form lane shows letter $letter and meter $meter", ({ form, letter, meter }) => {
    mount({ form });
    const first = button(1).parentElement!;
    expect(first.querySelector(".lane__letter") !== null).toBe(letter);
    expect(first.querySelector(".lane__meter") !== null).toBe(meter);
  });

  it("marks the narrow lane", () => {
    mount({ edge: 4 });
    expect(screen.getByRole("list", { name: "Gutter" }).className).toBe("lane lane--narrow");
  });
});

describe("GutterLane keys and focus", () => {
  it("keeps one cell in the tab order: the moved-to cell, else the caret's, else the first", () => {
    const { rerender } = mount();
    expect(tabbable()).toEqual(["6"]);
    rerender({ focusLine: 2 });
    expect(tabbable()).toEqual(["10"]);
    rerender({ focusLine: 3 });
    expect(tabbable()).toEqual(["6"]);
    fireEvent.keyDown(button(1), { key: "ArrowDown" });
    fireEvent.keyDown(button(2), { key: "ArrowDown" });
    expect(document.activeElement).toBe(button(4));
    expect(tabbable()).toEqual(["6"]);
    expect(button(4).tabIndex).toBe(0);
    // The moved-to cell is gone: the caret's line takes over.
    rerender({ cells: cells.slice(0, 2), focusLine: 2 });
    expect(button(2).tabIndex).toBe(0);
  });

  it("moves with the arrows and stays put at the ends", () => {
    mount();
    button(1).focus();
    fireEvent.keyDown(button(1), { key: "ArrowUp" });
    expect(document.activeElement).toBe(button(1));
    fireEvent.keyDown(button(1), { key: "ArrowDown" });
    expect(document.activeElement).toBe(button(2));
    fireEvent.keyDown(button(2), { key: "ArrowUp" });
    expect(document.activeElement).toBe(button(1));
    button(4).focus();
    fireEvent.keyDown(button(4), { key: "ArrowDown" });
    expect(document.activeElement).toBe(button(4));
  });

  it("leaves on Escape without the key reaching other handlers, forgetting the moved-to cell", () => {
    const { trace } = mount({ focusLine: 2 });
    const outside = vi.fn();
    window.addEventListener("keydown", outside);
    fireEvent.keyDown(button(2), { key: "ArrowDown" });
    expect(button(4).tabIndex).toBe(0);
    fireEvent.keyDown(button(4), { key: "Escape" });
    window.removeEventListener("keydown", outside);
    expect(trace).toEqual(["leave"]);
    expect(outside).toHaveBeenCalledTimes(1);
    expect(button(2).tabIndex).toBe(0);
  });

  it("opens a cell when it is activated and makes it the current cell", () => {
    const { trace } = mount();
    fireEvent.click(button(2));
    expect(trace).toEqual(["open:2"]);
    expect(button(2).tabIndex).toBe(0);
  });
});

describe("GutterLane measuring", () => {
  /// Lays text out at 7 px a character, plus 4 px between parts, as a monospace face would.
  function layOut(scale = 7) {
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      const parts = this.children.length;
      const width = (this.textContent ?? "").length * scale + Math.max(0, parts - 1) * 4;
      return { width, height: 10, top: 0, left: 0, right: width, bottom: 10, x: 0, y: 0, toJSON: () => ({}) } as DOMRect;
    });
  }

  it("reports the widest cell of each form, again only when they change", () => {
    layOut();
    const { trace, rerender } = mount();
    // Count "10", letter "W", meter "free verse".
    expect(trace).toEqual(["measure:99/25/14"]);
    rerender({ cells: [...cells] });
    expect(trace).toHaveLength(1);
    rerender({ cells: [cell(1, 12, null)] });
    expect(trace).toEqual(["measure:99/25/14", "measure:14/14/14"]);
  });

  it("measures again on resize", () => {
    layOut();
    const { trace } = mount();
    layOut(8);
    act(() => void window.dispatchEvent(new Event("resize")));
    expect(trace).toEqual(["measure:99/25/14", "measure:112/28/16"]);
  });

  it("reports nothing while the lane is not laid out", () => {
    const { trace } = mount();
    expect(trace).toEqual([]);
  });
});
