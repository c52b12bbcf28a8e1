// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { undo } from "prosemirror-history";
import { TextSelection } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";
import { afterEach, describe, expect, it, vi } from "vitest";

import { DOC_ROOT_MAX_ENTRIES, docToText, textToDoc, type DocJson, type DocumentKind } from "../contract";
import type { CapabilityState } from "../session/accountState";
import { EditorSurface } from "./EditorSurface";
import { runEditorCommand, toggleBold } from "./commands";
import { replaceDocTransaction } from "./editorTransactions";
import { applyRhymeTint } from "./rhymeTint";
import { setSceneBreak } from "./sceneBreak";

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

type Later = { kind?: DocumentKind; content?: DocJson; books?: CapabilityState };

function mount(options: Later & { editable?: boolean; seeding?: boolean } = {}) {
  const trace: string[] = [];
  let editor: EditorView | null = null;
  let seeding = options.seeding ?? false;
  const props = (editable: boolean, later: Later = {}) => (
    <EditorSurface
      kind={later.kind ?? options.kind ?? "poem"}
      books={later.books ?? options.books}
      initialContent={later.content ?? options.content ?? textToDoc("the moon")}
      editable={editable}
      isSeeding={() => seeding}
      onChange={(doc) => trace.push(`change:${docToText(doc)}`)}
      onReady={(view) => {
        editor = view;
        trace.push(view ? "ready" : "gone");
      }}
      onSelectionChange={() => trace.push("selection")}
      onRefused={(reason) => trace.push(`refused:${reason}`)}
    />
  );
  const result = render(props(options.editable ?? true));
  return {
    trace,
    view: () => editor!,
    setEditable: (editable: boolean) => result.rerender(props(editable)),
    rerender: (later: Later) => result.rerender(props(true, later)),
    setSeeding: (value: boolean) => (seeding = value),
    unmount: result.unmount,
    body: () => result.container.querySelector(".writing__body")!,
  };
}

describe("EditorSurface", () => {
  it("hosts an accessible editable body inside the writing container", () => {
    const s = mount({ kind: "story" });
    const editable = s.body().querySelector("[contenteditable]")!;
    expect(editable.getAttribute("role")).toBe("textbox");
    expect(editable.getAttribute("aria-multiline")).toBe("true");
    expect(editable.getAttribute("aria-label")).toBe("Story body");
    expect(editable.getAttribute("spellcheck")).toBe("true");
    expect(mount().body().querySelector("[contenteditable]")!.getAttribute("aria-label")).toBe("Poem body");
  });

  it("leaves lines far from the view out of the layout of its first frame, and lays out every line after it", () => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (frame: FrameRequestCallback) => frames.push(frame));
    vi.stubGlobal("cancelAnimationFrame", () => undefined);
    const s = mount({ kind: "story", content: textToDoc(Array.from({ length: 200 }, (_, n) => `Paragraph ${n}.`).join("\n"), "story") });
    const skipping = () => s.body().classList.contains("writing__body--opening");
    expect(skipping()).toBe(true);
    // The frame that first draws the editor.
    act(() => frames.shift()!(16));
    expect(skipping()).toBe(true);
    act(() => frames.shift()!(32));
    expect(skipping()).toBe(false);
    expect(frames).toEqual([]);
  });

  it("lays out every line before the browser acts on a key pressed during its first frame", () => {
    vi.stubGlobal("requestAnimationFrame", () => 1);
    vi.stubGlobal("cancelAnimationFrame", () => undefined);
    const s = mount({ kind: "story", content: textToDoc(Array.from({ length: 200 }, (_, n) => `Paragraph ${n}.`).join("\n"), "story") });
    const editable = s.body().querySelector<HTMLElement>("[contenteditable]")!;
    const skippingAtKey: boolean[] = [];
    editable.addEventListener("keydown", () => skippingAtKey.push(s.body().classList.contains("writing__body--opening")));
    expect(s.body().classList.contains("writing__body--opening")).toBe(true);
    fireEvent.keyDown(editable, { key: "End", ctrlKey: true });
    expect(skippingAtKey).toEqual([false]);
    expect(s.body().classList.contains("writing__body--opening")).toBe(false);
  });

  it("announces the selection, then the whole document, after a change", () => {
    const s = mount();
    act(() => s.view().dispatch(s.view().state.tr.insertText("!", 9)));
    expect(s.trace).toEqual(["ready", "selection", "change:the moon!"]);
  });

  it.each([
    ["marked as a seed", (v: EditorView) => v.state.tr.insertText("!", 9).setMeta("seed", true), false],
    ["made while the owner is seeding", (v: EditorView) => v.state.tr.insertText("!", 9), true],
  ])("keeps a change %s from the owner's onChange", (_name, make, seeding) => {
    const s = mount({ seeding });
    act(() => s.view().dispatch(make(s.view())));
    expect(s.trace).toEqual(["ready", "selection"]);
    expect(s.view().state.doc.textContent).toBe("the moon!");
  });

  it("replaces the document from the store without announcing it or moving the reported selection", () => {
    const s = mount();
    act(() => s.view().dispatch(replaceDocTransaction(s.view().state, textToDoc("the moon rose"))!));
    expect(s.view().state.doc.textContent).toBe("the moon rose");
    expect(s.trace).toEqual(["ready"]);
  });

  it("announces a move of the selection alone, and only the refusal for a change the limit refuses", () => {
    const s = mount({ content: textToDoc("x".repeat(20_000)) });
    act(() => s.view().dispatch(s.view().state.tr.setSelection(TextSelection.create(s.view().state.doc, 2))));
    act(() => s.view().dispatch(s.view().state.tr.insertText("y", 2)));
    expect(s.trace).toEqual(["ready", "selection", "refused:too_long"]);
    expect(s.view().state.doc.textContent).toHaveLength(20_000);
  });

  it("refuses a line past the line cap and says that was the reason", () => {
    const s = mount({ content: textToDoc("a\n".repeat(DOC_ROOT_MAX_ENTRIES - 1) + "a") });
    act(() => s.view().dispatch(s.view().state.tr.split(s.view().state.doc.content.size - 1)));
    expect(s.trace).toEqual(["ready", "refused:too_many_lines"]);
    expect(s.view().state.doc.childCount).toBe(DOC_ROOT_MAX_ENTRIES);
  });

  it("applies editable to the live editor without rebuilding it", () => {
    const s = mount();
    const first = s.view();
    s.setEditable(false);
    expect(first.editable).toBe(false);
    expect(s.view()).toBe(first);
    expect(s.trace).toEqual(["ready", "selection"]);
    expect(runEditorCommand(first, toggleBold)).toBe(false);
    s.setEditable(true);
    expect(first.editable).toBe(true);
  });

  it("draws rhyme tints with their family's classes, without announcing them", () => {
    const s = mount();
    act(() => applyRhymeTint(s.view(), [{ from: 5, to: 9, family: "c" }]));
    const tint = s.body().querySelector("span.rhyme-tint")!;
    expect([tint.className, tint.textContent]).toEqual(["rhyme-tint rhyme-tint--c", "moon"]);
    expect(s.trace).toEqual(["ready"]);
  });

  it("announces the selection when the editor loses focus", () => {
    const s = mount();
    act(() => void s.view().dom.dispatchEvent(new FocusEvent("blur")));
    expect(s.trace).toEqual(["ready", "selection"]);
  });

  it("keeps its editor, document and history when kind or initial content change later", () => {
    const s = mount();
    const first = s.view();
    act(() => first.dispatch(first.state.tr.insertText("!", 9)));
    s.rerender({ kind: "story", content: textToDoc("other words") });
    expect(s.view()).toBe(first);
    expect(first.state.doc.textContent).toBe("the moon!");
    expect(first.dom.getAttribute("aria-label")).toBe("Poem body");
  });

  it.each([
    { from: "available", to: "absent", paste: "refused", sceneBreak: false },
    { from: "absent", to: "available", paste: "kept", sceneBreak: true },
  ] as const)(
    "takes the limit and scene-break rule of books $to into the editor the writer types in, keeping its words, caret, focus and history",
    ({ from, to, paste, sceneBreak }) => {
      const s = mount({ kind: "story", content: textToDoc("the harbour"), books: from });
      const first = s.view();
      act(() => first.focus());
      act(() => first.dispatch(first.state.tr.setSelection(TextSelection.create(first.state.doc, 12)).insertText(" at dusk")));
      s.rerender({ books: to });
      expect(s.view()).toBe(first);
      expect(first.hasFocus()).toBe(true);
      expect([first.state.doc.textContent, first.state.selection.from]).toEqual(["the harbour at dusk", 20]);

      s.trace.length = 0;
      // One character past the smaller limit.
      act(() => first.dispatch(first.state.tr.insertText("p".repeat(20_001 - 19), 20)));
      expect(s.trace.includes("refused:too_long")).toBe(paste === "refused");
      expect(first.state.doc.textContent.length).toBe(paste === "refused" ? 19 : 20_001);
      expect(setSceneBreak(first.state)).toBe(sceneBreak);

      // Applied to the state alone: the view's own undo scrolls, which this page cannot lay out.
      let undone = first.state;
      while (undo(undone, (tr) => (undone = undone.apply(tr))));
      expect(undone.doc.textContent).toBe("the harbour");
    },
  );

  it("reports the editor gone on unmount", () => {
    const s = mount();
    s.unmount();
    expect(s.trace).toEqual(["ready", "gone"]);
  });

  it("shows the placeholder only in an empty, editable editor", () => {
    const s = mount({ content: textToDoc("") });
    const marked = () => s.body().querySelector("[data-placeholder]")?.getAttribute("data-placeholder") ?? null;
    expect(marked()).toBe("Begin.");
    s.setEditable(false);
    expect(marked()).toBeNull();
    s.setEditable(true);
    act(() => s.view().dispatch(s.view().state.tr.insertText("a", 1)));
    expect(marked()).toBeNull();
  });

  it("draws a scene break as a labelled separator", () => {
    const s = mount({ kind: "story", content: textToDoc("") });
    act(() => void runEditorCommand(s.view(), setSceneBreak));
    const rule = s.body().querySelector("div[data-scene-break]")!;
    expect(rule.getAttribute("role")).toBe("separator");
    expect(rule.getAttribute("aria-label")).toBe("Scene break");
    expect(rule.getAttribute("contenteditable")).toBe("false");
    expect(rule.className).toContain("scene-break");
    expect(rule.textContent).toBe("* * *");
    expect(s.trace.at(-1)).toBe("change:* * *\n");
  });

  it("refuses to open a document its kind cannot hold", () => {
    const heading: DocJson = { type: "doc", content: [{ type: "heading", attrs: { level: 2 }, content: [{ type: "text", text: "H" }] }] };
    expect(() => mount({ kind: "poem", content: heading })).toThrow(/does not fit the poem schema/);
  });
});
