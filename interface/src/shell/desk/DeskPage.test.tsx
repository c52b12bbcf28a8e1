// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { undo } from "prosemirror-history";
import { EditorView } from "prosemirror-view";
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";

import { docToText, textToDoc } from "../../contract";
import { WRITE_AGAIN_MS } from "../../writing-core/engineCore";
import { localDoc, saveOp, serverDoc, T0 } from "../../writing-core/testing/fixtures";
import { GONE_TEXT } from "./goneCopy";
import { SAVE_FAILED_SENTENCE } from "./DeskPage";
import { TITLE_TOO_LONG_SENTENCE } from "./DeskTitle";
import { deskWorld } from "./testing/deskWorld";

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
});
afterEach(() => {
  cleanup();
  vi.unstubAllEnvs();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const poem = (over = {}) => localDoc({ contentJson: textToDoc("the moon"), body: "the moon", ...over });
const storedText = (d: ReturnType<typeof deskWorld>) => docToText(d.stored()!.contentJson);
const screenText = (d: ReturnType<typeof deskWorld>) => docToText(d.view().state.doc.toJSON());

async function open(over = {}, options: Parameters<typeof deskWorld>[0] = {}) {
  const d = deskWorld({ documents: [poem(over)], ...options });
  await d.ready();
  return d;
}

describe("committing the writer's words", () => {
  it("commits into the engine 400 ms after the last keystroke, not before", async () => {
    const d = await open();
    await d.type(" rose");
    await d.advance(399);
    expect(storedText(d)).toBe("the moon");
    await d.advance(1);
    expect(d.stored()!.dirty).toBe(true);
    expect(storedText(d)).toBe("the moon rose");
  });

  it("survives StrictMode's second mount: commits, keeps its lease and says the gone arrival once", async () => {
    const d = await open({ serverGoneAt: T0 }, { strict: true });
    await d.advance(0);
    expect(d.trace.filter((line) => line.startsWith("arrival:"))).toHaveLength(1);
    await d.type(" rose");
    await d.advance(400);
    expect(storedText(d)).toBe("the moon rose");
    expect(d.registry.get("local-0001")).not.toBeNull();
  });

  it("recognises its own echo: the editor is untouched, the caret stays and undo still works", async () => {
    const d = await open();
    const before = d.view();
    await d.type(" rose");
    const caret = d.view().state.selection.from;
    await d.advance(400);
    expect(d.view()).toBe(before);
    expect(d.view().state.selection.from).toBe(caret);
    act(() => {
      expect(undo(d.view().state, d.view().dispatch)).toBe(true);
    });
    expect(screenText(d)).toBe("the moon");
  });

  it("adopts other stored words when idle, without an undo step", async () => {
    const d = await open();
    await act(() => d.world.value().edit("local-0001", { contentJson: textToDoc("the sun") }));
    await d.world.flushAll();
    expect(screenText(d)).toBe("the sun");
    expect(undo(d.view().state)).toBe(false);
  });

  it("holds a stored change back while keystrokes are pending, then commits the screen's words", async () => {
    const d = await open();
    await d.type(" rose");
    await act(() => d.world.value().edit("local-0001", { contentJson: textToDoc("the sun") }));
    await d.world.flushAll();
    expect(screenText(d)).toBe("the moon rose");
    await d.advance(400);
    expect(screenText(d)).toBe("the moon rose");
    expect(storedText(d)).toBe("the moon rose");
  });

  it("does not overwrite the title field while the writer types in it, and trims it once they leave", async () => {
    const d = await open();
    const input = d.titleInput();
    expect(input.getAttribute("aria-label")).toBe("Poem title");
    fireEvent.focus(input);
    fireEvent.change(input, { target: { value: "Tide " } });
    await d.advance(400);
    expect(d.stored()!.title).toBe("Tide");
    expect(input.value).toBe("Tide ");
    fireEvent.blur(input);
    await d.world.flushAll();
    expect(input.value).toBe("Tide");
  });

  it("takes a stored title from elsewhere into the field, blank for the default title", async () => {
    const d = await open({ title: "Untitled draft" });
    expect(d.titleInput().value).toBe("");
    await act(() => d.world.value().edit("local-0001", { title: "Ebb" }));
    await d.world.flushAll();
    expect(d.titleInput().value).toBe("Ebb");
  });

  it("registers its hand-over, and on leaving commits the words before the registry lets waiters on", async () => {
    const d = await open();
    expect(d.registry.get("local-0001")).not.toBeNull();
    await d.type(" rose");
    let departed = false;
    void d.registry.departed("local-0001").then(() => {
      departed = true;
    });
    d.go("/");
    await d.world.flushAll();
    expect(departed).toBe(true);
    expect(storedText(d)).toBe("the moon rose");
    expect(d.registry.get("local-0001")).toBeNull();
  });

  it("hands the shell a rename that commits at once, and withdraws it on leaving", async () => {
    const d = await open();
    let renamed = false;
    act(() => {
      renamed = d.titleField()!.rename("Untitled draft");
    });
    expect(renamed).toBe(true);
    expect(d.titleInput().value).toBe("");
    await d.world.flushAll();
    expect(d.stored()!.title).toBe("Untitled draft");
    cleanup();
    expect(d.titleField()).toBeNull();
  });
});

describe("focus requests from the shell", () => {
  it("focuses the title with its text selected for a title request of this draft", async () => {
    const d = await open({}, { titleFocusRequest: { localId: "local-0001", token: 5 } });
    const input = d.titleInput();
    expect(document.activeElement).toBe(input);
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, "Tide".length]);
  });

  it("puts the caret at the end of the body for an editor request, and ignores another draft's", async () => {
    const d = await open({}, { editorFocusRequest: { localId: "local-0001", token: 5 } });
    expect(d.view().state.selection.from).toBe(d.view().state.doc.content.size - 1);
    cleanup();
    const e = await open({}, { titleFocusRequest: { localId: "elsewhere", token: 5 } });
    expect(document.activeElement).not.toBe(e.titleInput());
  });

  it("gives the caret for a request made only if nothing holds focus, unless the writer has focused something", async () => {
    const d = await open({}, { editorFocusRequest: { localId: "local-0001", token: 5, unlessFocused: true } });
    expect(d.view().hasFocus()).toBe(true);
    cleanup();
    const elsewhere = document.body.appendChild(document.createElement("input"));
    elsewhere.focus();
    const e = await open({}, { editorFocusRequest: { localId: "local-0001", token: 5, unlessFocused: true } });
    expect(e.view().hasFocus()).toBe(false);
    expect(document.activeElement).toBe(elsewhere);
    elsewhere.remove();
  });
});

describe("the title field", () => {
  it("sends Enter on to the start of the body, leaving the title as typed", async () => {
    const d = await open({ title: "Tide" });
    const input = d.titleInput();
    input.focus();
    const enter = fireEvent.keyDown(input, { key: "Enter" });
    expect(enter).toBe(false);
    expect(d.view().hasFocus()).toBe(true);
    expect(d.view().state.selection.from).toBe(1);
    expect(input.value).toBe("Tide");
  });

  // The field as the browser changes it: the edit applied at the selection.
  const edit = (input: HTMLInputElement, from: number, to: number, text: string) =>
    fireEvent.change(input, { target: { value: input.value.slice(0, from) + text + input.value.slice(to) } });

  it.each([
    { name: "typing at 200 characters", title: "t".repeat(200), at: [200, 200], text: "x", after: "t".repeat(200), said: true },
    { name: "a paste that crosses 200", title: "t".repeat(190), at: [5, 5], text: "p".repeat(15), after: `ttttt${"p".repeat(10)}${"t".repeat(185)}`, said: true },
    { name: "a paste that fits exactly", title: "t".repeat(190), at: [190, 190], text: "p".repeat(10), after: `${"t".repeat(190)}${"p".repeat(10)}`, said: false },
    { name: "typing over a selection at 200", title: "t".repeat(200), at: [0, 5], text: "x", after: `x${"t".repeat(195)}`, said: false },
  ])("keeps a title to 200 characters and says so: $name", async ({ title, at, text, after, said }) => {
    const d = await open({ title });
    const input = d.titleInput();
    input.focus();
    edit(input, at[0]!, at[1]!, text);
    expect(input.value).toBe(after);
    expect(d.trace.includes(`say:${TITLE_TOO_LONG_SENTENCE}`)).toBe(said);
  });
});

describe("commands on the desk", () => {
  it("answers above the shell's handlers: save-now commits the words, then flushes", async () => {
    const d = await open();
    const shellSave = vi.fn();
    d.bus.register({ "save-now": shellSave, bold: shellSave });
    await d.type(" rose");
    d.world.log.length = 0;
    // The flush waits on a service that never answers here, so the command is only started.
    act(() => d.bus.run("save-now"));
    await d.world.flushAll();
    expect(shellSave).not.toHaveBeenCalled();
    expect(storedText(d)).toBe("the moon rose");
    expect(d.world.log).toEqual(["flush"]);
  });

  it("new-poem commits the open words first, then opens the new poem with its title focused", async () => {
    const d = await open();
    await d.type(" rose");
    await act(() => d.bus.runAsync("new-poem"));
    await d.world.flushAll();
    expect(storedText(d)).toBe("the moon rose");
    const created = d.world.value().documents.find((doc) => doc.localId !== "local-0001")!;
    expect(created.kind).toBe("poem");
    expect(d.location()).toBe(`/desk/${created.localId}`);
    expect(d.trace).toContain(`title-focus:${created.localId}`);
  });

  it("commits pending words into a conflict that arrives under them, then turns read-only", async () => {
    const d = await open({ dirty: true, syncState: "pending" }, { pendingOps: [saveOp({}, "the moon")] });
    const transport = d.world.transports[0]!;
    transport.service.drafts.set(7, serverDoc({ id: 7, rev: 5, contentJson: textToDoc("the sun"), body: "the sun" }));
    await d.type(" rose");
    await act(() => transport.next().answer());
    await d.world.flushAll();
    expect(d.stored()!.syncState).toBe("conflict");
    expect(storedText(d)).toBe("the moon rose");
    expect(d.view().editable).toBe(false);
  });

  it("on a conflicted draft, bold and scene-break change nothing and the title is locked", async () => {
    const d = await open({ kind: "story", syncState: "conflict" });
    const before = d.view().state.doc;
    act(() => {
      d.bus.run("bold");
      d.bus.run("scene-break");
    });
    expect(d.view().state.doc.eq(before)).toBe(true);
    expect(d.view().editable).toBe(false);
    expect(d.titleInput().readOnly).toBe(true);
    expect(d.titleField()!.editable).toBe(false);
    expect(d.titleField()!.rename("New")).toBe(false);
  });

  it("has no scansion-line handler while the gutter does not show", async () => {
    const d = await open();
    expect(d.bus.has("scansion-line")).toBe(false);
    expect(d.bus.has("bold")).toBe(true);
    cleanup();
    expect(d.bus.has("bold")).toBe(false);
  });
});

describe("what the desk shows", () => {
  it("shows the save-failed banner while a write fails, and clears it on the retry that succeeds", async () => {
    const d = await open();
    d.world.io.refuseNextWrite("store_failed");
    await d.type(" rose");
    await d.advance(400);
    expect(screen.getByText(SAVE_FAILED_SENTENCE)).toBeTruthy();
    await d.advance(2_000);
    expect(screen.queryByText(SAVE_FAILED_SENTENCE)).toBeNull();
    expect(storedText(d)).toBe("the moon rose");
  });

  it("shows the save-failed banner while the disk refuses a send's answer, until the answer is written", async () => {
    const d = await open({ dirty: true, syncState: "pending" }, { pendingOps: [saveOp({}, "the moon")] });
    const transport = d.world.transports[0]!;
    transport.service.drafts.set(7, serverDoc({ id: 7, rev: 3, contentJson: textToDoc("the moon"), body: "the moon" }));
    const sent = transport.next();
    d.world.io.refuseNextWrite("store_failed");
    await act(() => sent.answer());
    await d.world.flushAll();
    expect(screen.getByText(SAVE_FAILED_SENTENCE)).toBeTruthy();
    await act(async () => d.world.scheduler.advance(WRITE_AGAIN_MS));
    await d.world.flushAll();
    expect(screen.queryByText(SAVE_FAILED_SENTENCE)).toBeNull();
    expect(d.stored()!.syncState).toBe("synced");
  });

  it("shows a poem it cannot hold read-only, with the formatting banner and no editor", async () => {
    vi.stubEnv("VITE_LUMENO_APP_ENV", "development");
    const held = { type: "doc", content: [{ type: "heading", attrs: { level: 2 }, content: [{ type: "text", text: "Odd" }] }] };
    const d = await open({ contentJson: held, body: "Odd" });
    expect(screen.getByRole("note").textContent).toMatch(/^This poem has formatting this app cannot hold/);
    expect(screen.queryByRole("textbox", { name: "Poem body" })).toBeNull();
    expect(screen.getByText("Odd")).toBeTruthy();
    expect(d.titleInput().readOnly).toBe(true);
  });

  it.each([
    { name: "within the limit: read-only, not trimming", length: 30, trimming: false, editable: false },
    { name: "over the limit: editable for shortening, trimming reported", length: 20_001, trimming: true, editable: true },
  ])("shows a conflicted draft $name", async ({ length, trimming, editable }) => {
    const text = "y".repeat(length);
    const d = await open({ syncState: "conflict", contentJson: textToDoc(text) }, { capabilities: { books: "absent" } });
    expect(d.trace.includes("trimming:local-0001:true")).toBe(trimming);
    expect(d.view().editable).toBe(editable);
    expect(d.titleField()!.editable).toBe(false);
  });

  it("publishes the desk to the analysis state and registers an insert that edits at the caret", async () => {
    const d = await open();
    expect(d.trace).toContain("publish:local-0001:true");
    act(() => {
      d.inserter()!("a new line");
    });
    expect(screenText(d)).toContain("a new line");
  });

  it.each([
    { name: "an editable poem", over: {}, options: {}, editable: true },
    { name: "a story", over: { kind: "story" as const }, options: {}, editable: false },
    { name: "a poem of an account without craft", over: {}, options: { capabilities: { craft: "absent" as const } }, editable: false },
    { name: "a poem in conflict", over: { syncState: "conflict" as const }, options: {}, editable: false },
  ])("publishes $name as editable to the analysis state: $editable", async ({ over, options, editable }) => {
    const d = await open(over, options);
    const published = d.trace.filter((line) => line.startsWith("publish:"));
    expect(published[published.length - 1]).toBe(`publish:local-0001:${editable}`);
  });
});

describe("the character limit", () => {
  const LIMIT_SENTENCE = "Limit reached (20,000 characters)";
  const limitShown = () => screen.queryByText(LIMIT_SENTENCE) !== null;

  it("refuses a paste that would cross the limit with the limit sentence, until the body changes", async () => {
    const d = await open({ contentJson: textToDoc("y".repeat(19_990)) });
    expect(limitShown()).toBe(false);
    act(() => {
      const v = d.view();
      v.dispatch(v.state.tr.insertText("p".repeat(20), 1).setMeta("uiEvent", "paste"));
    });
    expect(screenText(d)).toBe("y".repeat(19_990));
    expect(limitShown()).toBe(true);
    await d.type("ok");
    expect(limitShown()).toBe(false);
  });
});

describe("the body limit", () => {
  const story = (text: string) => ({ kind: "story" as const, contentJson: textToDoc(text), body: text });
  const pasteOf = (d: Awaited<ReturnType<typeof open>>, count: number) =>
    act(() => {
      const v = d.view();
      v.dispatch(v.state.tr.insertText("p".repeat(count), 1).setMeta("uiEvent", "paste"));
    });

  it("follows a books capability that arrives after the story opened: one limit on screen and in the editor", async () => {
    const d = await open(story("the harbour"), { capabilities: { books: "unknown" } });
    expect(screen.getByText("11 / 60,000")).toBeTruthy();
    await d.type(" at dusk");
    await d.setCapability("books", "absent");
    await d.advance(400);
    expect(storedText(d)).toBe("the harbour at dusk");
    expect(screenText(d)).toBe("the harbour at dusk");
    expect(screen.getByText("19 / 20,000")).toBeTruthy();
    await pasteOf(d, 20_000);
    expect(screenText(d)).toBe("the harbour at dusk");
    expect(screen.getByText("Limit reached (20,000 characters)")).toBeTruthy();
    await d.type(" again");
    await d.advance(400);
    expect(storedText(d)).toBe("the harbour at dusk again");
  });

  it("changes the limit of the editor under the writer's hands: the same editor keeps its focus, its history and every key typed as it changes", async () => {
    const d = await open(story("the harbour"), { capabilities: { books: "unknown" } });
    const editor = d.view();
    act(() => editor.focus());
    await d.type(" at");
    await d.setCapability("books", "absent");
    await d.type(" dusk");
    await d.world.flushAll();
    await d.type("!");
    expect(d.view()).toBe(editor);
    expect(editor.hasFocus()).toBe(true);
    expect(screenText(d)).toBe("the harbour at dusk!");
    await d.advance(400);
    expect(storedText(d)).toBe("the harbour at dusk!");
    expect(screen.getByText("20 / 20,000")).toBeTruthy();
    let undone = editor.state;
    while (undo(undone, (tr) => (undone = undone.apply(tr))));
    expect(docToText(undone.doc.toJSON())).toBe("the harbour");
  });

  it("writes words held as too long once a larger limit admits them", async () => {
    const long = "z".repeat(20_100);
    const d = await open(story(long), { capabilities: { books: "absent" } });
    act(() => {
      const v = d.view();
      v.dispatch(v.state.tr.delete(1, 2));
    });
    await d.advance(400);
    expect(storedText(d)).toBe(long);
    expect(screen.getByText("Limit reached (20,000 characters)")).toBeTruthy();
    await d.setCapability("books", "available");
    await d.world.flushAll();
    await d.advance(400);
    expect(storedText(d)).toBe("z".repeat(20_099));
    expect(screen.getByText("20,099 / 60,000")).toBeTruthy();
    expect(screen.queryByText(/^Limit reached/)).toBeNull();
  });

  it("keeps the caret where the writer was across a change of the limit", async () => {
    const d = await open(story("the harbour"), { capabilities: { books: "unknown" } });
    act(() => d.view().focus());
    await d.select(5, 5);
    await d.setCapability("books", "absent");
    await d.world.flushAll();
    expect(d.view().hasFocus()).toBe(true);
    expect(d.view().state.selection.from).toBe(5);
  });
});

/// Lays each paragraph out 20 px below the one before; the numbers of the lines the page
/// measures are written to the list handed back.
/// Holds the page's animation frames until the test runs them, so a slow machine cannot slip a
/// frame in between two keystrokes the test means to land in one frame.
function heldFrames(): { run: () => Promise<void> } {
  let queued: FrameRequestCallback[] = [];
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => queued.push(callback));
  vi.stubGlobal("cancelAnimationFrame", (handle: number) => {
    queued[handle - 1] = () => undefined;
  });
  onTestFinished(() => void vi.unstubAllGlobals());
  return {
    run: () =>
      act(async () => {
        const due = queued;
        queued = [];
        for (const callback of due) callback(performance.now());
      }),
  };
}

function paragraphsMeasured(): number[] {
  const measured: number[] = [];
  vi.spyOn(EditorView.prototype, "coordsAtPos").mockImplementation(function (this: EditorView, pos: number) {
    const block = this.state.doc.resolve(pos).index(0);
    measured.push(block + 1);
    return { top: 20 * block, bottom: 20 * block + 18, left: 0, right: 0 };
  });
  return measured;
}

describe("the syllable gutter", () => {
  const line = (text: string, syllables: number, rhymeLetter: string) => ({
    index: 0,
    text,
    syllables,
    words: [{ word: "moon", syllables: 1, stress: "/", unknown: false, overridden: false }],
    pattern: "",
    meterHint: null,
    rhymeLetter,
    endWord: "moon",
  });
  const analysis = { lines: [line("the moon", 2, "A")], meterSummary: null, rhymeScheme: null };

  it("shows the lane beside an analysed poem, counts it on the status line, and opens the caret line's correction", async () => {
    const d = await open({}, { craft: { analysis } });
    expect(screen.getByRole("list", { name: "Gutter" })).toBeTruthy();
    expect(d.bus.has("scansion-line")).toBe(true);
    await d.select(3, 3);
    act(() => d.bus.run("scansion-line"));
    // The dialog's script loads when it is first opened; the page's timeouts are held here.
    expect(await vi.waitFor(() => screen.getByRole("dialog", { name: "Correct syllable counts" }))).toBeTruthy();
  });

  it("measures for the keystrokes of a frame, in that frame, only the lines they may have moved, for a new analysis only the lines it newly matches, and every line on a resize or new fonts", async () => {
    const fonts = Object.assign(new EventTarget(), { status: "loaded", ready: Promise.resolve() });
    Object.defineProperty(document, "fonts", { configurable: true, value: fonts });
    onTestFinished(() => {
      delete (document as { fonts?: unknown }).fonts;
    });
    const texts = ["the moon", "rose over", "the harbour wall", "and lit", "the gulls"];
    const analysed = (lines: string[]) => ({ ...analysis, lines: lines.map((text, index) => ({ ...line(text, 2, "A"), index })) });
    const measured = paragraphsMeasured();
    const frames = heldFrames();
    const d = await open({ contentJson: textToDoc(texts.join("\n")), body: texts.join("\n") }, { craft: { analysis: analysed(texts) } });
    const tops = () => [...document.querySelectorAll<HTMLElement>(".lane__cell")].map((cell) => cell.style.top);
    await frames.run();
    await d.type(" s");
    await frames.run();
    measured.length = 0;
    await d.type("o");
    await d.type("o");
    expect(measured, "inside the keystrokes").toEqual([]);
    await frames.run();
    expect(measured).toEqual([2]);
    expect(tops()).toEqual(["20px", "40px", "60px", "80px"]);
    measured.length = 0;
    d.setCraft({ analysis: analysed(["the moon soo", ...texts.slice(1)]) });
    expect(measured).toEqual([1]);
    expect(tops()).toEqual(["0px", "20px", "40px", "60px", "80px"]);
    for (const [target, event] of [[window, "resize"], [fonts, "loadingdone"]] as const) {
      measured.length = 0;
      act(() => void target.dispatchEvent(new Event(event)));
      await frames.run();
      expect(measured).toEqual([1, 2, 3, 4, 5]);
    }
  });

  it("measures every line when the sheet or column changes width, and none when the sheet only grows taller", async () => {
    const observers: Array<(entries: Array<{ target: Element; contentRect: { width: number; height: number } }>) => void> = [];
    vi.stubGlobal(
      "ResizeObserver",
      class {
        constructor(callback: (typeof observers)[number]) {
          observers.push(callback);
        }
        observe() {}
        disconnect() {}
      },
    );
    onTestFinished(() => void vi.unstubAllGlobals());
    const texts = ["the moon", "rose over", "the harbour wall"];
    const analysed = { ...analysis, lines: texts.map((text, index) => ({ ...line(text, 2, "A"), index })) };
    const d = await open({ contentJson: textToDoc(texts.join("\n")), body: texts.join("\n") }, { craft: { analysis: analysed } });
    const measured = paragraphsMeasured();
    const sheet = document.querySelector(".sheet")!;
    const column = document.querySelector(".main__body")!;
    const steps: Array<[string, Element, { width: number; height: number }, number[]]> = [
      ["first sight of the sheet", sheet, { width: 660, height: 300 }, [1, 2, 3]],
      ["first sight of the column", column, { width: 900, height: 700 }, [1, 2, 3]],
      ["the sheet grows taller", sheet, { width: 660, height: 320 }, []],
      ["the sheet grows wider", sheet, { width: 680, height: 320 }, [1, 2, 3]],
      ["the column loses width to a scroll bar", column, { width: 885, height: 700 }, [1, 2, 3]],
    ];
    for (const [name, target, contentRect, lines] of steps) {
      measured.length = 0;
      act(() => {
        for (const observer of observers) observer([{ target, contentRect }]);
      });
      await d.frame();
      expect(measured, name).toEqual(lines);
    }
  });

  it("measures every line again when a banner above the poem moves it down the sheet", async () => {
    const texts = ["the moon", "rose over", "the harbour wall"];
    const analysed = { ...analysis, lines: texts.map((text, index) => ({ ...line(text, 2, "A"), index })) };
    // The banner pushes the title and the editor 80 px down the sheet.
    const below = () => (document.querySelector(".sheet .banner") === null ? 0 : 80);
    vi.spyOn(EditorView.prototype, "coordsAtPos").mockImplementation(function (this: EditorView, pos: number) {
      const top = below() + 20 * this.state.doc.resolve(pos).index(0);
      return { top, bottom: top + 18, left: 0, right: 0 };
    });
    const d = await open({ contentJson: textToDoc(texts.join("\n")), body: texts.join("\n") }, { craft: { analysis: analysed } });
    vi.spyOn(d.view().dom, "getBoundingClientRect").mockImplementation(() => new DOMRect(0, below(), 600, 60));
    const tops = () => [...document.querySelectorAll<HTMLElement>(".lane__cell")].map((cell) => cell.style.top);
    d.world.io.refuseNextWrite("store_failed");
    await d.type(" s");
    await d.frame();
    expect(tops()).toEqual(["20px", "40px"]);
    await d.advance(400);
    expect(screen.getByText(SAVE_FAILED_SENTENCE)).toBeTruthy();
    await d.frame();
    expect(tops()).toEqual(["100px", "120px"]);
  });

  it.each([
    { name: "a story", over: { kind: "story" as const }, options: {} },
    { name: "a draft in conflict", over: { syncState: "conflict" as const }, options: {} },
    { name: "an account without craft", over: {}, options: { capabilities: { craft: "absent" as const } } },
  ])("hides the lane and its command for $name", async ({ over, options }) => {
    const d = await open(over, { craft: { analysis }, ...options });
    expect(screen.queryByRole("list", { name: "Gutter" })).toBeNull();
    expect(d.bus.has("scansion-line")).toBe(false);
  });
});

describe("passage notes", () => {
  const long = "the moon rose over the quiet harbour";
  const feedback = { observations: ["A held image."], suggestions: ["Cut the adverb."], passageRole: "Sets the scene.", integrity: false };

  it("asks for a note on the selected passage by command and shows its card", async () => {
    const requestPassageNote = vi.fn(async () => ({ cached: false, result: feedback, baseRev: 3 }));
    const d = await open({ contentJson: textToDoc(long) }, { tools: { requestPassageNote } });
    await d.select(1, long.length + 1);
    expect(d.bus.has("passage-note")).toBe(true);
    await act(async () => d.bus.run("passage-note"));
    await d.world.flushAll();
    expect(requestPassageNote).toHaveBeenCalledWith({ lineStart: 1, lineEnd: 1 }, long);
    expect(screen.getByRole("region", { name: "Passage note" })).toBeTruthy();
    expect(screen.getByText("Sets the scene.")).toBeTruthy();
  });

  it("offers no command on a draft in conflict, or when the service does not give passage notes", async () => {
    const d = await open({ syncState: "conflict" });
    expect(d.bus.has("passage-note")).toBe(false);
    cleanup();
    const e = await open({}, { capabilities: { passage_feedback: "absent" } });
    expect(e.bus.has("passage-note")).toBe(false);
  });
});

describe("a draft gone from the service", () => {
  const gone = { serverGoneAt: T0, dirty: true, syncState: "pending" as const };

  it("says the arrival sentence once, after a 0 ms delay, and passes Keep to the shell", async () => {
    const d = await open(gone);
    expect(d.trace.filter((line) => line.startsWith("arrival:"))).toEqual([]);
    await d.advance(0);
    expect(d.trace.filter((line) => line.startsWith("arrival:"))).toEqual([`arrival:${GONE_TEXT.arrival}`]);
    expect(screen.getByText(GONE_TEXT.bodyUnsent)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Keep as a new piece" }));
    expect(d.trace).toContain("keep:local-0001");
  });

  it("closes to the library home once the words are handed over", async () => {
    const d = await open(gone);
    await d.type(" rose");
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    await d.world.flushAll();
    expect(d.location()).toBe("/");
    expect(storedText(d)).toBe("the moon rose");
  });

  it("stays with the can't-be-closed sentence when the pending words are over the limit", async () => {
    const long = "z".repeat(20_010);
    const d = await open({ ...gone, contentJson: textToDoc(long) }, { capabilities: { books: "absent" } });
    act(() => {
      const v = d.view();
      v.dispatch(v.state.tr.delete(1, 2));
    });
    await d.advance(400);
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    await d.world.flushAll();
    expect(d.location()).toBe("/desk/local-0001");
    expect(screen.getAllByRole("alert").map((alert) => alert.textContent)).toContain(GONE_TEXT.closeTooLong);
  });
});
