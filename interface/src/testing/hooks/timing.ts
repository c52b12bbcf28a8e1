/// What the page's own clock saw, for the benchmarks that drive the real window: every animation
/// frame from the moment the script module ran (a long gap between two frames is a task that
/// kept the page from answering, or a time the web view drew nothing), every tick of a short
/// timer (a long gap between two ticks is a task that held the page, drawing or not), the first
/// frame showing each screen a benchmark waits for, and the time from each key press until the
/// page has rendered the frame that follows it. Times are the page's `performance.now()`;
/// `origin` turns them into wall-clock milliseconds.

import { nextTask } from "../../writing-core/pageTurn";

const EDITABLE = ".ProseMirror[contenteditable='true']";

/// A draft's words in a focused editor with the caret in them: what a writer sees before the
/// first key. The window must hold the focus, or no caret is drawn.
function caretInWords(): boolean {
  const editor = document.querySelector(EDITABLE);
  const selection = document.getSelection();
  return (
    editor !== null &&
    document.hasFocus() &&
    editor.contains(document.activeElement) &&
    selection !== null &&
    selection.isCollapsed &&
    selection.anchorNode !== null &&
    editor.contains(selection.anchorNode) &&
    (editor.textContent ?? "") !== ""
  );
}

/// The frame at which each watched screen first showed, once seen.
const SCREENS = {
  // The sign-in screen of a signed-out writer.
  signedOut: () => document.querySelector("[data-session='signed-out']") !== null,
  // A draft's words in an editor the writer can type into.
  editor: () => document.querySelector(EDITABLE) !== null,
  caret: caretInWords,
} as const;

type ScreenName = keyof typeof SCREENS;

const frames: number[] = [];
const ticks: number[] = [];
/// A tick this often: a task that holds the page longer shows as a longer gap between ticks.
const TICK_MS = 10;
const firstShown: Partial<Record<ScreenName, { at: number; route: string }>> = {};
const keyToFrame: number[] = [];
let keysAwaitingFrame: number[] = [];

function onFrame(at: number): void {
  frames.push(at);
  if (keysAwaitingFrame.length > 0) {
    // The frame's own time stamp is when it began, which can be before the key it answers was
    // handled, and leaves out the rendering the key asked for.
    const keys = keysAwaitingFrame;
    keysAwaitingFrame = [];
    // A frame's style, layout and paint follow its animation callbacks in the same task; the
    // next task comes after them.
    void nextTask().then(() => {
      const rendered = performance.now();
      for (const stamp of keys) keyToFrame.push(rendered - stamp);
    });
  }
  for (const name of Object.keys(SCREENS) as ScreenName[]) {
    if (firstShown[name] === undefined && SCREENS[name]()) {
      firstShown[name] = { at, route: location.hash };
    }
  }
  requestAnimationFrame(onFrame);
}

/// Starts watching; called once, when the script module runs.
export function startFrameWatch(): void {
  // A key's time stamp counts the time it waited behind a busy page, but in some starts of the
  // web view it falls a few milliseconds after the page already handles the key.
  window.addEventListener("keydown", (event) => keysAwaitingFrame.push(Math.min(event.timeStamp, performance.now())), { capture: true });
  requestAnimationFrame(onFrame);
  setInterval(() => ticks.push(performance.now()), TICK_MS);
}

/// The longest gap between two of `times` within [from, to] (page milliseconds), counting the
/// gap that straddles `from`.
function longestGap(times: readonly number[], from: number, to: number): number {
  let longest = 0;
  for (let i = 1; i < times.length; i++) {
    const end = times[i]!;
    if (end < from) continue;
    if (times[i - 1]! > to) break;
    longest = Math.max(longest, end - times[i - 1]!);
  }
  return longest;
}

export const hooks = {
  pageClock: () => ({ origin: performance.timeOrigin, now: performance.now() }),
  firstFrame: (): number | null => frames[0] ?? null,
  firstShown: (name: ScreenName) => firstShown[name] ?? null,
  longestFrameGap: (from: number, to: number = performance.now()) => longestGap(frames, from, to),
  longestTickGap: (from: number, to: number = performance.now()) => longestGap(ticks, from, to),
  /// Key press → next frame rendered, for the keys recorded since the last call, which clears them.
  takeKeyToFrame: () => keyToFrame.splice(0),
};
