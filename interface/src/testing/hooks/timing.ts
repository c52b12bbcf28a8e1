/// What the page's own clock saw, for the benchmarks that drive the real window: every animation
/// frame from the moment the script module ran (a long gap between two frames is a task that
/// kept the page from answering), the first frame showing each screen a benchmark waits for,
/// and the time from each key press to the frame that follows it. Times are the page's
/// `performance.now()`; `origin` turns them into wall-clock milliseconds.

/// The frame at which each watched screen first showed, once seen.
const SCREENS = {
  // The sign-in screen of a signed-out writer.
  signedOut: "[data-session='signed-out']",
  // A draft's words in an editor the writer can type into.
  editor: ".ProseMirror[contenteditable='true']",
} as const;

type ScreenName = keyof typeof SCREENS;

const frames: number[] = [];
const firstShown: Partial<Record<ScreenName, { at: number; route: string }>> = {};
const keyToFrame: number[] = [];
let keysAwaitingFrame: number[] = [];

function onFrame(at: number): void {
  frames.push(at);
  for (const stamp of keysAwaitingFrame) keyToFrame.push(at - stamp);
  keysAwaitingFrame = [];
  for (const name of Object.keys(SCREENS) as ScreenName[]) {
    if (firstShown[name] === undefined && document.querySelector(SCREENS[name]) !== null) {
      firstShown[name] = { at, route: location.hash };
    }
  }
  requestAnimationFrame(onFrame);
}

/// Starts watching; called once, when the script module runs.
export function startFrameWatch(): void {
  window.addEventListener("keydown", (event) => keysAwaitingFrame.push(event.timeStamp), { capture: true });
  requestAnimationFrame(onFrame);
}

/// The longest gap between two frames within [from, to] (page milliseconds), counting the gap
/// that straddles `from`.
function longestGap(from: number, to: number): number {
  let longest = 0;
  for (let i = 1; i < frames.length; i++) {
    const end = frames[i]!;
    if (end < from) continue;
    if (frames[i - 1]! > to) break;
    longest = Math.max(longest, end - frames[i - 1]!);
  }
  return longest;
}

export const hooks = {
  pageClock: () => ({ origin: performance.timeOrigin, now: performance.now() }),
  firstFrame: (): number | null => frames[0] ?? null,
  firstShown: (name: ScreenName) => firstShown[name] ?? null,
  longestFrameGap: (from: number, to: number = performance.now()) => longestGap(from, to),
  /// Key press → next frame times recorded since the last call, which clears them.
  takeKeyToFrame: () => keyToFrame.splice(0),
};
