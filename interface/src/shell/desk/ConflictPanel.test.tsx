// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { textToDoc } from "../../contract";
import { deviceLabel } from "../../contract/os";
import type { LocalDocument } from "../../writing-core";
import { localDoc, serverDoc, T0, T1, T2 } from "../../writing-core/testing/fixtures";
import { KeepRefusedError } from "../library";
import { ConflictPanel, type ConflictChoice } from "./ConflictPanel";
import { conflictSentences, deviceWord } from "./conflictCopy";
import { deferred } from "../../testing/deferred";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

afterEach(cleanup);

const SENTENCES = conflictSentences(deviceWord());

function conflicted(mineText: string, theirsText: string, over: Partial<LocalDocument> = {}, conflictOver = {}): LocalDocument {
  const mine = textToDoc(mineText);
  return localDoc({
    contentJson: mine,
    body: mineText,
    syncState: "conflict",
    editedAt: T0,
    conflict: {
      server: serverDoc({ contentJson: textToDoc(theirsText), body: theirsText, updatedAt: T1 }),
      mine: { contentJson: mine, title: "Tide", editedAt: T0 },
      preserved: true,
      conflictVersionId: 5,
      detectedAt: T1,
      ...conflictOver,
    },
    ...over,
  });
}

function mount(doc: LocalDocument, options: { limit?: number; editorOpen?: boolean; onResolve?: (c: ConflictChoice) => Promise<unknown> } = {}) {
  const onResolve = vi.fn(options.onResolve ?? (async () => undefined));
  const view = (d: LocalDocument, editorOpen = options.editorOpen) => (
    <ConflictPanel doc={d} bodyLimit={options.limit ?? 100} editorOpen={editorOpen} onResolve={onResolve} />
  );
  const result = render(view(doc));
  return { onResolve, rerender: (d: LocalDocument, editorOpen?: boolean) => result.rerender(view(d, editorOpen)), container: result.container };
}

const keepMine = () => screen.getByRole("button", { name: "Keep this version" }) as HTMLButtonElement;
const useTheirs = () => screen.getByRole("button", { name: "Use the other version" }) as HTMLButtonElement;
const cards = () => screen.getAllByRole("article").map((card) => card.getAttribute("aria-label"));

describe("ConflictPanel", () => {
  it("shows both sides, the newer first with its tag, changed lines marked, and both-safe help", () => {
    const { container } = mount(conflicted("a\nmine", "a\ntheirs"));
    expect(screen.getByRole("region", { name: "Two versions of this piece" })).toBeTruthy();
    expect(screen.getByRole("heading", { name: "This piece changed on another device" })).toBeTruthy();
    expect(screen.getByText("Both versions are safe. Choose which one to keep writing in.")).toBeTruthy();
    expect(cards()).toEqual(["On another device", deviceLabel()]);
    expect(screen.getAllByText("Newer")).toHaveLength(1);
    expect([...container.querySelectorAll(".version-card__line--changed")].map((el) => el.textContent)).toEqual(["theirs", "mine"]);
    expect(screen.getByText("The version you don't keep is saved in your history.")).toBeTruthy();
  });

  it("puts the writer's side first, untagged, when it is newer, and titles only when they differ", () => {
    const doc = conflicted("mine", "theirs", { editedAt: T2, title: "Ebb" });
    mount(doc);
    expect(cards()).toEqual([deviceLabel(), "On another device"]);
    expect(screen.queryByText("Newer")).toBeNull();
    expect(screen.getByText("Ebb")).toBeTruthy();
    expect(screen.getByText("Tide")).toBeTruthy();
  });

  it("shows (empty) on both cards when both sides are empty", () => {
    mount(conflicted("", ""));
    expect(screen.getAllByText("(empty)")).toHaveLength(2);
  });

  it("shows eight lines of a long side until Show all", () => {
    const long = Array.from({ length: 12 }, (_, i) => `l${i}`).join("\n");
    mount(conflicted(long, "other"));
    expect(screen.queryByText("l8")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Show all" }));
    expect(screen.getByText("l11")).toBeTruthy();
  });

  it.each<{ name: string; choice: ConflictChoice; button: () => HTMLButtonElement }>([
    { name: "keep mine", choice: "keep_mine", button: keepMine },
    { name: "use theirs", choice: "keep_server", button: useTheirs },
  ])("runs $name through onResolve, disabling both buttons meanwhile", async ({ choice, button }) => {
    const gate = deferred();
    const { onResolve } = mount(conflicted("mine", "theirs"), { onResolve: () => gate.promise });
    fireEvent.click(button());
    expect(onResolve).toHaveBeenCalledWith(choice);
    expect(keepMine().disabled).toBe(true);
    expect(useTheirs().disabled).toBe(true);
    await act(async () => gate.resolve());
    expect(keepMine().disabled).toBe(false);
  });

  it("keeps only the writer's side while it is unpreserved", () => {
    mount(conflicted("mine", "theirs", {}, { preserved: false }));
    expect(screen.getByText(SENTENCES.localOnly)).toBeTruthy();
    expect(screen.getByText(SENTENCES.onlyKept)).toBeTruthy();
    expect(useTheirs().disabled).toBe(true);
    expect(keepMine().disabled).toBe(false);
  });

  it("counts words typed since the conflict as unpreserved", () => {
    const doc = conflicted("mine", "theirs");
    mount({ ...doc, contentJson: textToDoc("mine, edited") });
    expect(useTheirs().disabled).toBe(true);
  });

  it("over the limit: both buttons off, the cut note, and the trimming help while the editor is open", () => {
    const text = "x".repeat(1_250);
    const { rerender } = mount(conflicted(text, "theirs"), { limit: 1_000 });
    expect(keepMine().disabled).toBe(true);
    expect(useTheirs().disabled).toBe(true);
    expect(screen.getByText(SENTENCES.overLimit)).toBeTruthy();
    expect(screen.getByText(SENTENCES.cannotReplace)).toBeTruthy();
    expect(
      screen.getByText("Cut 250 characters to keep it. This version is 1,250 characters, and this piece's limit is 1,000."),
    ).toBeTruthy();
    const doc = conflicted(text, "theirs");
    rerender({ ...doc, contentJson: textToDoc("short") }, true);
    expect(screen.getByText(/Shorten this version in the editor/)).toBeTruthy();
    expect(keepMine().disabled).toBe(true);
    rerender({ ...doc, contentJson: textToDoc("short") }, false);
    expect(keepMine().disabled).toBe(false);
  });

  it.each([
    { name: "a still-long refusal", error: new KeepRefusedError("too_long", 120), text: /It's still longer than 100 characters/ },
    { name: "a not-saved refusal before any shortening", error: new KeepRefusedError("not_saved"), text: SENTENCES.temporary },
    { name: "any other failure", error: new Error("offline"), text: SENTENCES.temporary },
  ])("maps $name to its note as an alert", async ({ error, text }) => {
    mount(conflicted("mine", "theirs"), { onResolve: async () => Promise.reject(error) });
    await act(async () => fireEvent.click(keepMine()));
    expect(screen.getByRole("alert").textContent).toMatch(text);
  });

  it("says not-saved after shortening, and clears it when the stored words change", async () => {
    const doc = conflicted("mine", "theirs");
    const { rerender } = mount(doc, { editorOpen: true, onResolve: async () => Promise.reject(new KeepRefusedError("not_saved")) });
    rerender(doc, false);
    await act(async () => fireEvent.click(keepMine()));
    expect(screen.getByRole("alert").textContent).toBe(SENTENCES.notSaved);
    rerender({ ...doc, contentJson: textToDoc("mine, shorter") }, false);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("keeps a still-long note while the length is the refused one", async () => {
    const doc = conflicted("mine", "theirs");
    const { rerender } = mount(doc, { onResolve: async () => Promise.reject(new KeepRefusedError("too_long", 4)) });
    await act(async () => fireEvent.click(keepMine()));
    rerender({ ...doc, contentJson: textToDoc("MINE") });
    expect(screen.getByRole("alert")).toBeTruthy();
    rerender({ ...doc, contentJson: textToDoc("min") });
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("shows nothing once the conflict is gone", () => {
    const { container } = mount(localDoc());
    expect(container.innerHTML).toBe("");
  });
});
