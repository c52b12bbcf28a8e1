// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { textToDoc } from "../contract";
import type { LocalDocument } from "../writing-core";
import { localDoc } from "../writing-core/testing/fixtures";
import { QuickOpen } from "./QuickOpen";
import { quickOpenMatches } from "./quickOpenMatches";

afterEach(cleanup);

const AT = "2026-03-01T10:00:00Z";
/// A draft whose stored words are `words`; the service last acknowledged other text, which
/// neither the list nor the search may show.
const ACKNOWLEDGED = "the service's older copy";
const draft = (localId: string, title: string, words = "", over: Partial<LocalDocument> = {}) =>
  localDoc({ localId, title, contentJson: textToDoc(words), body: ACKNOWLEDGED, ...over });

describe("quickOpenMatches", () => {
  const docs = [
    draft("a", "Heron", "The river keeps its counsel"),
    draft("b", "Untitled draft", "salt on the RIVER wind"),
    draft("c", "Archive", "old words", { archivedAt: AT }),
    draft("d", "Riverbank", ""),
  ];
  const ids = (query: string, list = docs) => quickOpenMatches(list, query).map((doc) => doc.localId);

  it.each([
    ["", ["a", "b", "d"]],
    ["   ", ["a", "b", "d"]],
    ["RIVER", ["a", "b", "d"]],
    ["  old ", ["c"]],
    ["untitled", ["b"]],
    ["untitled draft", []],
    ["nothing", []],
    ["older copy", []],
  ])("%j finds %j", (query, found) => {
    expect(ids(query)).toEqual(found);
  });

  it("shows at most eight, in the given order", () => {
    const many = Array.from({ length: 9 }, (_, i) => draft(`m${i}`, `Poem ${i}`));
    expect(ids("poem", many)).toEqual(["m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7"]);
  });
});

describe("QuickOpen", () => {
  const docs = [
    draft("a", "Heron", "\n  The river keeps its counsel\nsecond line"),
    draft("b", "Salt", "sea", { syncState: "pending", dirty: true }),
    draft("c", "Stone", "river stone"),
  ];

  function open() {
    const onOpen = vi.fn();
    const onClose = vi.fn();
    render(<QuickOpen documents={docs} onOpen={onOpen} onClose={onClose} />);
    const input = screen.getByRole("combobox", { name: "Jump to a poem" });
    const current = () => screen.getAllByRole("option").find((row) => row.getAttribute("aria-selected") === "true");
    return { onOpen, onClose, input, current };
  }

  it("focuses its field and lists title, first line and the chip of an unsynced draft", () => {
    const { input } = open();
    expect(document.activeElement).toBe(input);
    expect(input.getAttribute("placeholder")).toBe("Jump to a poem");
    const rows = screen.getAllByRole("option");
    expect(rows.map((row) => row.textContent)).toEqual(["HeronThe river keeps its counsel", "SaltseaUnsent", "Stoneriver stone"]);
  });

  it("moves the current row with wrap-around, resets it on typing, and opens it with Enter", () => {
    const { input, current, onOpen } = open();
    expect(current()?.textContent).toContain("Heron");
    fireEvent.keyDown(input, { key: "ArrowUp" });
    expect(current()?.textContent).toContain("Stone");
    fireEvent.keyDown(input, { key: "ArrowDown" });
    expect(current()?.textContent).toContain("Heron");
    fireEvent.keyDown(input, { key: "ArrowDown" });
    fireEvent.change(input, { target: { value: "river" } });
    expect(current()?.textContent).toContain("Heron");
    fireEvent.keyDown(input, { key: "ArrowDown" });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(onOpen).toHaveBeenCalledWith("c");
  });

  it("follows the mouse and opens a clicked row", () => {
    const { current, onOpen } = open();
    const salt = screen.getAllByRole("option")[1]!;
    fireEvent.mouseEnter(salt);
    expect(current()).toBe(salt);
    fireEvent.click(salt);
    expect(onOpen).toHaveBeenCalledWith("b");
  });

  it("says when nothing matches; arrows and Enter then do nothing", () => {
    const { input, onOpen } = open();
    fireEvent.change(input, { target: { value: "zebra" } });
    expect(screen.getByText("No poem matches that.")).toBeTruthy();
    fireEvent.keyDown(input, { key: "ArrowDown" });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(onOpen).not.toHaveBeenCalled();
  });

  it("closes on Escape and on a press outside its box, preventing the keys' defaults", () => {
    const { input, onClose } = open();
    const down = new KeyboardEvent("keydown", { key: "ArrowDown", bubbles: true, cancelable: true });
    input.dispatchEvent(down);
    expect(down.defaultPrevented).toBe(true);
    fireEvent.keyDown(input, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.mouseDown(screen.getByRole("dialog"));
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.mouseDown(document.body.querySelector(".quick-open-overlay")!);
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
