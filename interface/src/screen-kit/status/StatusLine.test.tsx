// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Modal } from "..";
import { localDoc } from "../../writing-core/testing/fixtures";
import { StatusLine, type StatusLineProps } from "./StatusLine";

// jsdom lays nothing out and reads no stylesheet, so the line's geometry is faked: every
// character is 7 px wide, the dock 100 px, with the gaps and side padding of the line's class;
// the content width it measures is the whole box.
const CHAR_PX = 7;
const DOCK_PX = 100;
let boxWidth = 1_000;

function childWidth(el: Element): number {
  if (el.classList.contains("status-line__spacer") || el.classList.contains("visually-hidden")) return 0;
  if (el.classList.contains("status-line__dock")) return DOCK_PX;
  return (el.textContent ?? "").length * CHAR_PX;
}

function contentWidth(line: HTMLElement): number {
  const tight = line.classList.contains("status-line--tight");
  const kids = [...line.children].filter((kid) => childWidth(kid) > 0);
  const gaps = Math.max(0, kids.length - 1) * (tight ? 8 : 16);
  return kids.reduce((sum, kid) => sum + childWidth(kid), 0) + gaps + (tight ? 16 : 32);
}

const isLine = (el: HTMLElement) => el.classList.contains("status-line");

class FakeResizeObserver {
  static all: FakeResizeObserver[] = [];
  targets: Element[] = [];
  constructor(private readonly callback: ResizeObserverCallback) {
    FakeResizeObserver.all.push(this);
  }
  // A real observer reports every target once as soon as it is observed.
  observe(target: Element) {
    this.targets.push(target);
    this.callback([{ target, contentRect: { width: boxWidth } } as unknown as ResizeObserverEntry], this as unknown as ResizeObserver);
  }
  unobserve() {}
  disconnect() {
    this.targets = [];
  }
  static resize(width: number) {
    boxWidth = width;
    for (const observer of FakeResizeObserver.all) {
      const entries = observer.targets.map((target) => ({ target, contentRect: { width } }) as unknown as ResizeObserverEntry);
      if (entries.length > 0) observer.callback(entries, observer as unknown as ResizeObserver);
    }
  }
}

/// Every read of the line's layout so far: its widths, its height and its computed style.
let layoutReads: () => number = () => 0;

beforeEach(() => {
  boxWidth = 1_000;
  FakeResizeObserver.all = [];
  vi.stubGlobal("ResizeObserver", FakeResizeObserver);
  const style = vi.spyOn(window, "getComputedStyle");
  const clientWidth = vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockImplementation(function (this: HTMLElement) {
    return isLine(this) ? boxWidth : 0;
  });
  const scrollWidth = vi.spyOn(HTMLElement.prototype, "scrollWidth", "get").mockImplementation(function (this: HTMLElement) {
    if (!isLine(this)) return 0;
    return this.classList.contains("status-line--two-line") ? boxWidth : Math.max(boxWidth, contentWidth(this));
  });
  const offsetHeight = vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(function (this: HTMLElement) {
    if (isLine(this)) return this.classList.contains("status-line--two-line") ? 58 : 36;
    return this.classList.contains("status-line__chips") ? 30 : 0;
  });
  layoutReads = () => [style, clientWidth, scrollWidth, offsetHeight].reduce((sum, spy) => sum + spy.mock.calls.length, 0);
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  document.documentElement.style.removeProperty("--status-line-height");
});

const T = "2026-01-05T09:00:00.000Z";
const deskProps = (over: Partial<StatusLineProps> = {}): StatusLineProps => ({
  doc: localDoc({ editedAt: T, updatedAt: T }),
  text: "the tide turns",
  bodyLimit: 3_000,
  craft: { kind: "poem", gutterOn: true, formName: "Villanelle", totalSyllables: 19, overCap: false },
  ...over,
});

const line = () => document.querySelector<HTMLElement>(".status-line") as HTMLElement;
const shown = (text: string | RegExp) => screen.queryByText(text) !== null;
const dockButton = () => <button type="button">Note</button>;

describe("StatusLine items", () => {
  it("shows the desk page's items in order", () => {
    render(<StatusLine {...deskProps()} queueDepth={2} />);
    const texts = [...line().children].map((kid) => kid.textContent);
    expect(texts).toEqual([
      "Synced",
      "Saved to Lumeno",
      "",
      "",
      "2 waiting to send",
      "Villanelle",
      "19 syllables",
      "3 words",
      "14 / 3,000",
      expect.stringMatching(/^Edited /),
    ]);
  });

  it("shows the limit warning when the text is exactly at the limit", () => {
    render(<StatusLine {...deskProps({ text: "x".repeat(20), bodyLimit: 20 })} />);
    expect(screen.getByText("Limit reached (20 characters)").className).toContain("status-line__item--warning");
  });
});

describe("StatusLine said sentence", () => {
  it.each([
    { name: "polite", sentence: { text: "Copied.", tone: "polite" as const }, role: "status", other: "alert" },
    { name: "alert", sentence: { text: "Couldn't reach Lumeno.", tone: "alert" as const }, role: "alert", other: "status" },
  ])("a $name sentence goes to its live region", ({ sentence, role, other }) => {
    render(<StatusLine sentence={sentence} />);
    expect(screen.getByRole(role).textContent).toBe(sentence.text);
    expect(screen.getByRole(other).textContent).toBe("");
  });

  it("draws an alert in the error colour and hides a spoken-only sentence", () => {
    const { rerender } = render(<StatusLine sentence={{ text: "Failed.", tone: "alert" }} />);
    expect(screen.getByRole("alert").parentElement?.className).toContain("status-line__said--alert");
    rerender(<StatusLine sentence={{ text: "Opened.", tone: "polite", spokenOnly: true }} />);
    expect(screen.getByRole("status").textContent).toBe("Opened.");
    expect(screen.getByRole("status").parentElement?.className).toContain("visually-hidden");
  });

  it("keeps both live regions while nothing is said", () => {
    render(<StatusLine />);
    expect(screen.getByRole("status").textContent).toBe("");
    expect(screen.getByRole("alert").textContent).toBe("");
  });
});

describe("StatusLine shedding", () => {
  // The full desk line is about 700 px: "Villanelle" 70 px, "19 syllables" and "14 / 3,000"
  // together 154, "3 words" 49, "Saved to Lumeno" 105, each with its gap.
  it.each([
    { width: 1_000, level: "0", hidden: [] },
    { width: 650, level: "1", hidden: ["Villanelle"] },
    { width: 480, level: "2", hidden: ["Villanelle", "19 syllables", "14 / 3,000"] },
    { width: 400, level: "3", hidden: ["Villanelle", "19 syllables", "14 / 3,000", "3 words"] },
    { width: 250, level: "4", hidden: ["Villanelle", "19 syllables", "14 / 3,000", "3 words", "Saved to Lumeno"] },
  ])("at $width px it settles at level $level", ({ width, level, hidden }) => {
    boxWidth = width;
    render(<StatusLine {...deskProps()} />);
    expect(line().dataset.shedLevel).toBe(level);
    for (const text of ["Villanelle", "19 syllables", "14 / 3,000", "3 words", "Saved to Lumeno"]) {
      expect(shown(text)).toBe(!hidden.includes(text));
    }
    expect(line().classList.contains("status-line--tight")).toBe(level === "4");
  });

  it("at the last level takes two rows only while a warning shows", () => {
    boxWidth = 200;
    const { rerender } = render(<StatusLine {...deskProps()} />);
    expect(line().className).not.toContain("two-line");
    rerender(<StatusLine {...deskProps()} queueDepth={3} />);
    expect(line().className).toContain("status-line--two-line");
    expect(document.querySelector(".status-line__spacer")).toBeNull();
    rerender(<StatusLine {...deskProps()} />);
    expect(line().className).not.toContain("two-line");
    expect(line().dataset.shedLevel).toBe("4");
  });

  it("makes room for a sentence to be read whole, and gives it back when the sentence goes", () => {
    boxWidth = 300;
    const saved = { text: "Saved lantern-at-dusk.docx in /home/poet/Documents/Poems.", tone: "polite" as const, whole: true };
    const { rerender } = render(<StatusLine {...deskProps()} sentence={saved} />);
    expect(line().dataset.shedLevel).toBe("4");
    expect(line().className).toContain("status-line--two-line");
    expect(screen.getByText(saved.text).closest(".status-line__said")!.className).toContain("status-line__said--whole");
    rerender(<StatusLine {...deskProps()} sentence={{ ...saved, whole: false }} />);
    expect(line().className).not.toContain("two-line");
    rerender(<StatusLine {...deskProps()} />);
    expect(line().className).not.toContain("two-line");
  });

  it("starts over once the fonts have loaded", async () => {
    let loaded: () => void = () => undefined;
    const ready = new Promise<void>((resolve) => (loaded = resolve));
    Object.defineProperty(document, "fonts", { configurable: true, value: { status: "loading", ready } });
    try {
      boxWidth = 400;
      render(<StatusLine {...deskProps()} />);
      expect(line().dataset.shedLevel).toBe("3");
      boxWidth = 1_000;
      await act(async () => loaded());
      expect(line().dataset.shedLevel).toBe("0");
    } finally {
      delete (document as { fonts?: unknown }).fonts;
    }
  });

  it("starts over when the width changes", () => {
    boxWidth = 400;
    render(<StatusLine {...deskProps()} />);
    expect(line().dataset.shedLevel).toBe("3");
    act(() => FakeResizeObserver.resize(1_000));
    expect(line().dataset.shedLevel).toBe("0");
    expect(shown("Villanelle")).toBe(true);
  });
});

describe("StatusLine layout reads", () => {
  // 14 characters and 3 words: "14 / 3,000" and "3 words".
  const typed = (text: string) => <StatusLine {...deskProps({ text, unsentKeystrokes: true })} />;

  it.each([
    { name: "a letter changed", text: "the tide burns" },
    { name: "a letter added", text: "the tide turns!" },
    { name: "a word added", text: "the tide turns a" },
  ])("reads none for a keystroke that keeps each item's length: $name", ({ text }) => {
    const { rerender } = render(typed("the tide turns"));
    const before = layoutReads();
    rerender(typed(text));
    expect(layoutReads() - before).toBe(0);
    expect(shown(`${text.length} / 3,000`)).toBe(true);
  });

  it("measures a count that grew a digit, and makes room for it", () => {
    const { rerender } = render(typed("the tide turns"));
    boxWidth = contentWidth(line());
    act(() => FakeResizeObserver.resize(boxWidth));
    expect(line().dataset.shedLevel).toBe("0");
    rerender(typed(`the tide turns${" ".repeat(86)}`));
    expect(shown("Villanelle")).toBe(false);
    expect(line().dataset.shedLevel).toBe("1");
  });
});

describe("StatusLine dock", () => {
  const chips = () => document.querySelector(".status-line__chips");

  it("stays on a wide line", () => {
    render(<StatusLine {...deskProps()} dock={dockButton()} />);
    expect(line().querySelector("button")).not.toBeNull();
    expect(chips()).toBeNull();
  });

  it("moves into the chip row below 480 px of content and the line starts over", () => {
    boxWidth = 479;
    render(<StatusLine {...deskProps()} dock={dockButton()} />);
    expect(line().querySelector("button")).toBeNull();
    expect(chips()?.querySelector("button")).not.toBeNull();
    expect(document.documentElement.style.getPropertyValue("--status-line-height")).toBe("66px");
  });

  it("measures a dock given to a line that had none", () => {
    boxWidth = 479;
    const { rerender } = render(<StatusLine {...deskProps()} />);
    rerender(<StatusLine {...deskProps()} dock={dockButton()} />);
    expect(chips()?.querySelector("button")).not.toBeNull();
  });

  it("brings focus back to the passage control when it moves", () => {
    boxWidth = 1_000;
    render(<StatusLine {...deskProps()} dock={dockButton()} />);
    screen.getByRole("button", { name: "Note" }).focus();
    act(() => FakeResizeObserver.resize(479));
    expect(chips()).not.toBeNull();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Note" }));
  });

  it("comes back inline when the width changes, and when it is given anew", () => {
    boxWidth = 479;
    const { rerender } = render(<StatusLine {...deskProps()} dock={dockButton()} />);
    expect(chips()).not.toBeNull();
    act(() => FakeResizeObserver.resize(1_000));
    expect(chips()).toBeNull();
    expect(line().querySelector("button")).not.toBeNull();
    rerender(<StatusLine {...deskProps()} />);
    expect(line().querySelector("button")).toBeNull();
  });

  it("hides the chip row while a dialog is open", () => {
    boxWidth = 479;
    const { rerender } = render(<StatusLine {...deskProps()} dock={dockButton()} />);
    expect(chips()).not.toBeNull();
    rerender(
      <>
        <StatusLine {...deskProps()} dock={dockButton()} />
        <Modal label="Rename" onClose={() => undefined}>
          <p>body</p>
        </Modal>
      </>,
    );
    expect(chips()).toBeNull();
    expect(screen.queryByRole("button", { name: "Note" })).toBeNull();
  });
});

describe("StatusLine height", () => {
  it("publishes its height on the shell's box and removes it when it goes", () => {
    const { unmount } = render(
      <div className="app-shell">
        <StatusLine />
      </div>,
    );
    const box = document.querySelector<HTMLElement>(".app-shell") as HTMLElement;
    expect(box.style.getPropertyValue("--status-line-height")).toBe("36px");
    unmount();
    expect(box.style.getPropertyValue("--status-line-height")).toBe("");
  });

  it("keeps the height when one page's line gives way to the next", () => {
    const page = (key: string) => (
      <div className="app-shell">
        <StatusLine key={key} />
      </div>
    );
    const { rerender } = render(page("home"));
    rerender(page("book"));
    const box = document.querySelector<HTMLElement>(".app-shell") as HTMLElement;
    expect(box.style.getPropertyValue("--status-line-height")).toBe("36px");
  });
});
