/// Handing the event loop back to the page between slices of a long piece of work (parsing or
/// validating a large library), so the page keeps painting and answering while it runs.

/// Hands the event loop back to the page for one turn.
export type YieldToPage = () => Promise<void>;

/// What turns need of the page.
export interface PageLoop {
  now(): number;
  /// Settles after the page's next frame; null where the page paints none (hidden, or no
  /// window at all), so waiting for one would never end.
  nextFrame(): Promise<void> | null;
  /// Settles in a task of its own, after whatever the page had queued.
  nextTask(): Promise<void>;
}

/// How long work may run in turns before a turn waits for the page to paint: well under the
/// 200 ms after which a writer sees a page that has stopped answering.
export const WORK_BETWEEN_FRAMES_MS = 50;

/// Turns that let the page paint at least every WORK_BETWEEN_FRAMES_MS. A task of its own is
/// not enough: the web view paints only when no task is waiting, so work that hands over in
/// tasks alone would paint nothing until it ends. After a frame the work goes on in a task of
/// its own, so it runs after the paint rather than delaying it.
export function createTurns(page: PageLoop): YieldToPage {
  let workSince = page.now();
  return async () => {
    if (page.now() - workSince >= WORK_BETWEEN_FRAMES_MS) {
      const frame = page.nextFrame();
      if (frame !== null) await frame;
      workSince = page.now();
    }
    await page.nextTask();
  };
}

/// A frame that never comes (a window the compositor stopped drawing) holds a turn this long.
const FRAME_WAIT_MS = 100;

const browserPage: PageLoop = {
  now: () => performance.now(),
  nextFrame: () => {
    if (typeof requestAnimationFrame !== "function" || document.visibilityState === "hidden") return null;
    return new Promise((resolve) => {
      const timer = setTimeout(resolve, FRAME_WAIT_MS);
      requestAnimationFrame(() => {
        clearTimeout(timer);
        resolve();
      });
    });
  },
  // A message rather than a timer: nested timers are held back by several milliseconds each.
  nextTask: () =>
    new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        channel.port1.close();
        resolve();
      };
      channel.port2.postMessage(null);
    }),
};

/// The page's own turns, shared by every long piece of work it runs.
export const nextTurn: YieldToPage = createTurns(browserPage);
