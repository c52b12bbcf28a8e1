// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import type { ScannedWord, ScansionLine } from "../../contract";
import type { DialogFrameProps } from "./DialogFrame";
import { SyllableCorrectionDialog, type SyllableCorrectionDialogProps } from "./SyllableCorrectionDialog";
import { deferred, type Deferred } from "../../testing/deferred";

afterEach(cleanup);

const word = (w: string, syllables: number, more: Partial<ScannedWord> = {}): ScannedWord => ({
  word: w,
  syllables,
  stress: "1".padEnd(syllables, "0"),
  unknown: false,
  overridden: false,
  ...more,
});

function line(words: ScannedWord[]): ScansionLine {
  return { index: 2, text: words.map((w) => w.word).join(" "), syllables: 0, words, pattern: "", meterHint: null, rhymeLetter: null, endWord: null };
}

const firstLine = line([word("Fire", 2), word("burns", 1), word("fire", 2), word("heron", 3, { overridden: true }), word("vast", 30)]);

function mount(props: Partial<SyllableCorrectionDialogProps> = {}) {
  const saves: Array<{ word: string; syllables: number | null; reply: Deferred<void> }> = [];
  const onClose = vi.fn();
  const all: SyllableCorrectionDialogProps = {
    line: 3,
    analysis: firstLine,
    anchor: { lineTop: 100, lineBottom: 130, left: 200 },
    online: true,
    onSave: (w, syllables) => {
      const reply = deferred();
      saves.push({ word: w, syllables, reply });
      return reply.promise;
    },
    onClose,
    ...props,
  };
  const view = render(<SyllableCorrectionDialog {...all} />);
  return { saves, onClose, rerender: (more: Partial<SyllableCorrectionDialogProps>) => view.rerender(<SyllableCorrectionDialog {...all} {...more} />) };
}

const fewer = (w: string) => screen.getByRole("button", { name: `Fewer syllables for ${w}` }) as HTMLButtonElement;
const more = (w: string) => screen.getByRole("button", { name: `More syllables for ${w}` }) as HTMLButtonElement;
const rowOf = (w: string) => fewer(w).closest("li")!;
const settle = () => act(async () => await Promise.resolve());

describe("SyllableCorrectionDialog rows", () => {
  it("shows one row per word, its count and its small line, inside the dialog frame", () => {
    mount();
    const dialog = screen.getByRole("dialog", { name: "Correct syllable counts" });
    expect(dialog.className).toBe("dialog scansion");
    expect(dialog.style.width).toBe("300px");
    expect(dialog.style.top).toBe("138px");
    expect(dialog.textContent).toContain("Syllables, by word");
    expect(dialog.textContent).toContain("Line 3");
    expect(dialog.textContent).toContain("Corrections apply to this word everywhere in this draft.");
    expect(screen.getAllByRole("listitem").map((li) => li.querySelector(".scansion__text")?.textContent)).toEqual(["Fire", "burns", "heron", "vast"]);
    expect(rowOf("Fire").textContent).toContain("10");
    expect(rowOf("heron").textContent).toContain("corrected");
    expect(screen.getAllByRole("button", { name: "Reset" })).toHaveLength(1);
  });

  it("disables the steps that leave 1 to 30, and everything while offline", () => {
    const { rerender } = mount();
    expect([fewer("burns").disabled, more("burns").disabled]).toEqual([true, false]);
    expect([fewer("vast").disabled, more("vast").disabled]).toEqual([false, true]);
    rerender({ online: false });
    expect(screen.getAllByRole("button").filter((b) => (b as HTMLButtonElement).disabled).length).toBe(9);
    expect(screen.getByRole("button", { name: "Close" })).toHaveProperty("disabled", false);
    expect(screen.getByRole("dialog").textContent).toContain("Needs a connection");
  });
});

describe("SyllableCorrectionDialog saving", () => {
  it("saves a step, shows it as corrected and announces it, busy only while saving", async () => {
    const { saves } = mount();
    fireEvent.click(more("Fire"));
    expect(saves.map((s) => [s.word, s.syllables])).toEqual([["Fire", 3]]);
    expect(more("Fire").disabled).toBe(true);
    expect(fewer("Fire").disabled).toBe(true);
    saves[0]!.reply.resolve();
    await settle();
    expect(more("Fire").disabled).toBe(false);
    expect(rowOf("Fire").querySelector(".scansion__count")?.textContent).toBe("3");
    expect(rowOf("Fire").textContent).toContain("corrected");
    expect(screen.getByText("Fire: 3 syllables.").getAttribute("aria-live")).toBe("polite");
  });

  it("shows the failure sentence and keeps the count when a save fails", async () => {
    const { saves } = mount();
    fireEvent.click(fewer("Fire"));
    saves[0]!.reply.reject(new Error("network"));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("That correction didn't save — try again in a moment.");
    expect(rowOf("Fire").querySelector(".scansion__count")?.textContent).toBe("2");
    expect(fewer("Fire").disabled).toBe(false);
    // The next save clears the error.
    fireEvent.click(fewer("Fire"));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("runs one save at a time", async () => {
    const { saves } = mount();
    fireEvent.click(more("Fire"));
    fireEvent.click(more("burns"));
    expect(saves).toHaveLength(1);
    saves[0]!.reply.resolve();
    await settle();
    fireEvent.click(more("burns"));
    expect(saves.map((s) => [s.word, s.syllables])).toEqual([["Fire", 3], ["burns", 2]]);
  });

  it("resets a corrected word with null and announces nothing", async () => {
    const { saves } = mount();
    fireEvent.click(screen.getByRole("button", { name: "Reset" }));
    expect(saves.map((s) => [s.word, s.syllables])).toEqual([["heron", null]]);
    saves[0]!.reply.resolve();
    await settle();
    expect(document.querySelector("[aria-live]")?.textContent).toBe("");
  });

  it("drops local corrections when a new analysis of the line arrives", async () => {
    const { saves, rerender } = mount();
    fireEvent.click(more("burns"));
    saves[0]!.reply.resolve();
    await settle();
    expect(rowOf("burns").querySelector(".scansion__count")?.textContent).toBe("2");
    rerender({ analysis: line([word("burns", 1)]) });
    expect(rowOf("burns").querySelector(".scansion__count")?.textContent).toBe("1");
  });
});

describe("SyllableCorrectionDialog frame", () => {
  it("closes on Escape without the key reaching the desk, and gives focus back", () => {
    const opener = document.createElement("button");
    document.body.append(opener);
    opener.focus();
    const desk = vi.fn();
    window.addEventListener("keydown", desk);
    const { onClose } = mount();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Close" }));
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    window.removeEventListener("keydown", desk);
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(desk).not.toHaveBeenCalled();
    cleanup();
    expect(document.activeElement).toBe(opener);
    opener.remove();
  });

  it("closes on a press outside it and on its close button, not on a press inside", () => {
    const { onClose } = mount();
    fireEvent.mouseDown(screen.getByRole("dialog"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(document.body);
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("keeps Tab inside the dialog", () => {
    mount();
    const buttons = screen.getAllByRole("button").filter((b) => !(b as HTMLButtonElement).disabled);
    buttons.at(-1)!.focus();
    fireEvent.keyDown(buttons.at(-1)!, { key: "Tab" });
    expect(document.activeElement).toBe(buttons[0]);
    fireEvent.keyDown(buttons[0]!, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(buttons.at(-1));
  });

  it("draws in the frame it is given", () => {
    const seen: Array<Omit<DialogFrameProps, "children">> = [];
    function Frame({ children, ...rest }: DialogFrameProps) {
      seen.push(rest);
      return <section aria-label={rest.label}>{children}</section>;
    }
    // The test window is 768 px high: 122 px below the line, 584 px above it.
    mount({ frame: Frame, anchor: { lineTop: 600, lineBottom: 630, left: 200 } });
    expect(screen.getByRole("region", { name: "Correct syllable counts" }).textContent).toContain("Syllables, by word");
    expect(seen.at(-1)).toMatchObject({
      label: "Correct syllable counts",
      className: "dialog scansion",
      style: { position: "fixed", width: 300, padding: "14px 16px", bottom: 176, left: 200, maxHeight: 584 },
    });
  });
});
