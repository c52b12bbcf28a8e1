// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The page's clock, the animation frames and the messages, each run by the test in the order the
// web view runs them.
let now = 0;
let frameCallbacks: FrameRequestCallback[] = [];
let messages: Array<() => void> = [];

function runFrame(at: number): void {
  const callbacks = frameCallbacks;
  frameCallbacks = [];
  for (const callback of callbacks) callback(at);
}

/// Runs the posted messages, and what each one's handler leaves for the microtasks after it.
async function runMessages(): Promise<void> {
  const pending = messages;
  messages = [];
  for (const message of pending) message();
  await new Promise<void>((resolve) => queueMicrotask(resolve));
}

function pressKey(timeStamp: number): void {
  const event = new KeyboardEvent("keydown", { key: "a" });
  Object.defineProperty(event, "timeStamp", { value: timeStamp });
  window.dispatchEvent(event);
}

async function watch() {
  vi.resetModules();
  const timing = await import("./timing");
  timing.startFrameWatch();
  return timing.hooks;
}

describe("key press → frame", () => {
  beforeEach(() => {
    now = 0;
    frameCallbacks = [];
    messages = [];
    vi.spyOn(performance, "now").mockImplementation(() => now);
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frameCallbacks.push(callback));
    vi.stubGlobal(
      "MessageChannel",
      class {
        port1: { onmessage: (() => void) | null; close(): void } = { onmessage: null, close: () => undefined };
        port2 = { postMessage: () => messages.push(() => this.port1.onmessage?.()) };
      },
    );
    vi.spyOn(window, "setInterval").mockImplementation(() => 0 as unknown as ReturnType<typeof setInterval>);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it.each([
    // The frame's time stamp is taken when the frame starts, which can be before the key it
    // answers was handled; its style, layout and paint run after its callbacks.
    { name: "runs from the key's time stamp to the end of the next frame's rendering, not to the frame's start", handled: 100, stamp: 100, frameAt: 112, frameStamp: 98, rendered: 131, expected: 31 },
    { name: "starts a key no later than the page handles it", handled: 50, stamp: 57, frameAt: 60, frameStamp: 60, rendered: 70, expected: 20 },
  ])("$name", async ({ handled, stamp, frameAt, frameStamp, rendered, expected }) => {
    const hooks = await watch();
    now = handled;
    pressKey(stamp);
    now = frameAt;
    runFrame(frameStamp);
    now = rendered;
    await runMessages();
    expect(hooks.takeKeyToFrame()).toEqual([expected]);
  });

  it("counts each key once, against the first frame drawn after it", async () => {
    const hooks = await watch();
    now = 5;
    pressKey(5);
    now = 9;
    pressKey(9);
    now = 16;
    runFrame(16);
    now = 20;
    pressKey(20);
    now = 24;
    await runMessages();
    now = 33;
    runFrame(33);
    now = 40;
    await runMessages();
    expect(hooks.takeKeyToFrame()).toEqual([19, 15, 20]);
    expect(hooks.takeKeyToFrame()).toEqual([]);
  });
});

describe("a screen's first frame", () => {
  beforeEach(() => {
    frameCallbacks = [];
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frameCallbacks.push(callback));
    vi.spyOn(window, "setInterval").mockImplementation(() => 0 as unknown as ReturnType<typeof setInterval>);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    document.body.replaceChildren();
  });

  /// An editor holding one line of words; the tab index lets the test environment focus it.
  function editorWithWords(): HTMLElement {
    const editor = document.createElement("div");
    editor.className = "ProseMirror";
    editor.setAttribute("contenteditable", "true");
    editor.tabIndex = 0;
    const line = document.createElement("p");
    line.textContent = "the tide came in";
    editor.append(line);
    document.body.append(editor);
    return editor;
  }

  // The caret counts only as a writer sees it: the window holding the focus, the editor focused,
  // a collapsed selection in its words.
  it.each([
    { name: "a caret in the words of the focused editor", windowFocused: true, focused: true, collapsed: true, caret: true },
    { name: "an editor shown but not focused", windowFocused: true, focused: false, collapsed: true, caret: false },
    { name: "a selection of words rather than a caret", windowFocused: true, focused: true, collapsed: false, caret: false },
    { name: "a window without the focus", windowFocused: false, focused: true, collapsed: true, caret: false },
  ])("$name", async ({ windowFocused, focused, collapsed, caret }) => {
    const hooks = await watch();
    vi.spyOn(document, "hasFocus").mockReturnValue(windowFocused);
    runFrame(10);
    const editor = editorWithWords();
    if (focused) editor.focus();
    const words = editor.firstChild!.firstChild!;
    document.getSelection()!.setBaseAndExtent(words, 4, words, collapsed ? 4 : 8);
    runFrame(26);
    expect(hooks.firstShown("editor")?.at).toBe(26);
    expect(hooks.firstShown("caret")?.at ?? null).toBe(caret ? 26 : null);
  });
});
