/// Runs work the page can do later once it has nothing else to do, so the first screen draws
/// and answers keys before it. Gives back a function that calls the work off if it has not run.
/// A page without idle callbacks (the web view has none) runs it a moment after the screen's
/// first frames instead.

/// How long the work may wait for an idle moment on a busy page before it runs anyway.
const IDLE_AT_LATEST_MS = 2_000;
/// How long a page without idle callbacks waits: past the first frames of the screen.
const WITHOUT_IDLE_MS = 200;

export function whenIdle(work: () => void): () => void {
  if (typeof requestIdleCallback === "function") {
    const handle = requestIdleCallback(() => work(), { timeout: IDLE_AT_LATEST_MS });
    return () => cancelIdleCallback(handle);
  }
  const handle = setTimeout(work, WITHOUT_IDLE_MS);
  return () => clearTimeout(handle);
}
