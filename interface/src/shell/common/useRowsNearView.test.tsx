// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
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

function List({ total, step }: { total: number; step: number }) {
  const box = useRef<HTMLDivElement>(null);
  const rest = useRef<HTMLLIElement>(null);
  const rows = useRowsNearView(total, box, rest, step);
  return (
    <div ref={box} data-testid="box">
      <ul>
        {Array.from({ length: rows.shown }, (_, at) => (
          <li key={at}>
            <button type="button">{`row ${at}`}</button>
          </li>
        ))}
        {rows.shown < total ? <li ref={rest} data-testid="rest" style={{ height: rows.restHeight }} /> : null}
      </ul>
    </div>
  );
}
const rendered = () => screen.queryAllByRole("button").length;

describe("useRowsNearView", () => {
  it("renders a short list whole and watches nothing", () => {
    const observers = heldObservers();
    render(<List total={8} step={10} />);
    expect(rendered()).toBe(8);
    expect(screen.queryByTestId("rest")).toBeNull();
    expect(observers.count()).toBe(0);
  });

  it("renders a step at a time while the rest is near the view, and keeps a place for the rest", () => {
    const observers = heldObservers();
    render(<List total={35} step={10} />);
    expect(rendered()).toBe(10);
    expect(observers.root()).toBe(screen.getByTestId("box"));
    expect(screen.getByTestId("rest").style.height).toBe(`${25 * 48}px`);
    observers.report(true);
    expect(rendered()).toBe(20);
    observers.report(false);
    expect(rendered()).toBe(20);
    observers.report(true);
    observers.report(true);
    expect(rendered()).toBe(35);
    expect(screen.queryByTestId("rest")).toBeNull();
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

  it("renders the whole list where nothing can tell what is in view", () => {
    vi.stubGlobal("IntersectionObserver", undefined);
    render(<List total={250} step={100} />);
    expect(rendered()).toBe(250);
  });
});
