// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { recordScrollsIntoView } from "../testing/scrollsIntoView";
import { RowsRest } from "./RowsRest";
import { useRowsNearView } from "./useRowsNearView";

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

/// Intersection observers that report only when the test says the rest is near the view.
function heldObservers() {
  const live: Array<{ report: (near: boolean) => void; watching: Element[]; root: Element | null }> = [];
  class HeldObserver {
    readonly watching: Element[] = [];
    readonly entry: { report: (near: boolean) => void; watching: Element[]; root: Element | null };
    constructor(callback: (entries: Array<{ isIntersecting: boolean }>) => void, options: { root: Element | null }) {
      this.entry = { report: (near) => callback([{ isIntersecting: near }]), watching: this.watching, root: options.root };
      live.push(this.entry);
    }
    observe(target: Element) {
      this.watching.push(target);
    }
    disconnect() {
      live.splice(live.indexOf(this.entry), 1);
    }
  }
  vi.stubGlobal("IntersectionObserver", HeldObserver);
  return {
    count: () => live.length,
    /// The observer now watching says whether the rest is near the view.
    report: (near: boolean) => act(() => live.at(-1)!.report(near)),
    root: () => live.at(-1)!.root,
  };
}

function List({ total, step, current = null }: { total: number; step: number; current?: number | null }) {
  const box = useRef<HTMLDivElement>(null);
  const rest = useRef<HTMLLIElement>(null);
  const rows = useRowsNearView(total, box, rest, step, current);
  return (
    <div ref={box} data-testid="box">
      <button type="button">above</button>
      <ul>
        <li>
          <button type="button">a book before the rows</button>
        </li>
        {Array.from({ length: rows.shown }, (_, at) => (
          <li key={at}>
            <button type="button">{`row ${at}`}</button>
            <button type="button">{`actions ${at}`}</button>
          </li>
        ))}
        {rows.shown < total ? <RowsRest ref={rest} className="rest" rows={rows} /> : null}
      </ul>
      <button type="button">below</button>
    </div>
  );
}
const rendered = () => screen.queryAllByRole("button", { name: /^row / }).length;

describe("useRowsNearView", () => {
  it("renders a short list whole and watches nothing", () => {
    const observers = heldObservers();
    render(<List total={8} step={10} />);
    expect(rendered()).toBe(8);
    expect(document.querySelector(".rest")).toBeNull();
    expect(observers.count()).toBe(0);
  });

  it("renders a step at a time while the rest is near the view, and keeps a place for the rest", () => {
    const observers = heldObservers();
    render(<List total={35} step={10} />);
    expect(rendered()).toBe(10);
    expect(observers.root()).toBe(screen.getByTestId("box"));
    expect(document.querySelector<HTMLElement>(".rest")!.style.height).toBe(`${25 * 48}px`);
    observers.report(true);
    expect(rendered()).toBe(20);
    observers.report(false);
    expect(rendered()).toBe(20);
    observers.report(true);
    observers.report(true);
    expect(rendered()).toBe(35);
    expect(document.querySelector(".rest")).toBeNull();
    expect(observers.count()).toBe(0);
  });

  it("renders more when focus comes near the last rendered rows, not before", () => {
    heldObservers();
    render(<List total={200} step={50} />);
    fireEvent.focusIn(screen.getByRole("button", { name: "row 10" }));
    expect(rendered()).toBe(50);
    fireEvent.focusIn(screen.getByRole("button", { name: "row 45" }));
    expect(rendered()).toBe(100);
  });

  it.each([
    { name: "Shift+Tab from below the list reaches its last row", from: "below", rendered: 200, focused: "actions 199" },
    { name: "Tab past the rendered rows reaches the next row", from: "actions 49", rendered: 100, focused: "row 50" },
  ])("keeps the order of the whole list for the keyboard: $name", ({ from, rendered: drawn, focused }) => {
    heldObservers();
    render(<List total={200} step={50} />);
    fireEvent.focusIn(document.querySelector(".rows-rest__stop")!, { relatedTarget: screen.getByRole("button", { name: from }) });
    expect(rendered()).toBe(drawn);
    expect(document.activeElement).toBe(screen.getByRole("button", { name: focused }));
  });

  it("renders the current row however far down, and brings it into view once", () => {
    heldObservers();
    const scrolled = recordScrollsIntoView();
    const { rerender } = render(<List total={300} step={50} />);
    rerender(<List total={300} step={50} current={180} />);
    expect(rendered()).toBe(200);
    expect(scrolled).toEqual(["row 180actions 180"]);
    rerender(<List total={300} step={50} current={180} />);
    rerender(<List total={300} step={50} current={3} />);
    expect(scrolled).toEqual(["row 180actions 180", "row 3actions 3"]);
  });

  it("renders the whole list where nothing can tell what is in view", () => {
    vi.stubGlobal("IntersectionObserver", undefined);
    render(<List total={250} step={100} />);
    expect(rendered()).toBe(250);
  });
});
