/// Handing the event loop back to the page between slices of a long piece of work (parsing or
/// validating a large library), so the page keeps painting and answering while it runs.

/// Hands the event loop back to the page for one turn.
export type YieldToPage = () => Promise<void>;

/// What turns need of the page.
export interface PageLoop {
  now(): number;
  /// Settles at the page's next frame; null where the page paints none (hidden, or no window
  /// at all).
  nextFrame(): Promise<void> | null;
  /// Settles after `ms` milliseconds.
  after(ms: number): Promise<void>;
  /// Settles in a task of its own, after whatever the page had queued.
  nextTask(): Promise<void>;
}

/// How long work may run in turns before a turn waits for the page to paint: well under the
/// 200 ms after which a writer sees a page that has stopped answering.
export const WORK_BETWEEN_FRAMES_MS = 50;

/// How long a turn waits for a frame. A frame that takes longer is not coming soon (the web
/// view draws nothing while the window is still being set up, for one), and the work goes on.
export const FRAME_WAIT_MS = 100;

/// Turns that let the page paint at least every WORK_BETWEEN_FRAMES_MS. A task of its own is
/// not enough: the web view paints only when no task is waiting, so work that hands over in
/// tasks alone paints nothing until it ends. After a frame the work goes on in a task of its
/// own, so it runs after the paint rather than delaying it. While a frame asked for has not
/// come, the page is not painting, and turns do not wait for it again.
export function createTurns(page: PageLoop): YieldToPage {
  let workSince = page.now();
  let awaited: Promise<void> | null = null;
  return async () => {
    if (page.now() - workSince >= WORK_BETWEEN_FRAMES_MS) {
      if (awaited === null) {
        const frame = page.nextFrame();
        if (frame !== null) {
          const came = frame.then(() => {
            awaited = null;
          });
          awaited = came;
          await Promise.race([came, page.after(FRAME_WAIT_MS)]);
        }
      }
      workSince = page.now();
    }
    await page.nextTask();
  };
}

/// Settles in a task of its own, after whatever the page had queued. A message rather than a
/// timer: nested timers are held back by several milliseconds each. The port is closed once used,
/// so a page taking many turns does not keep a port open for each.
export function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

const browserPage: PageLoop = {
  now: () => performance.now(),
  nextFrame: () => {
    if (typeof requestAnimationFrame !== "function" || document.visibilityState === "hidden") return null;
    return new Promise((resolve) => requestAnimationFrame(() => resolve()));
  },
  after: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  nextTask,
};

/// The page's own turns, shared by every long piece of work it runs.
export const nextTurn: YieldToPage = createTurns(browserPage);
