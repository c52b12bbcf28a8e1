/// Restoring and tracking the window's bounds. What is tracked (outer position, inner size, in
/// physical pixels) is exactly what is restored, so the window neither drifts nor grows across
/// restarts.

import type { WindowBounds } from "./prefs";

export interface MonitorArea {
  x: number;
  y: number;
  width: number;
  height: number;
}

/// The window operations bounds persistence needs; every failure is a rejection.
export interface BoundsWindow {
  monitors(): Promise<MonitorArea[]>;
  innerSize(): Promise<{ width: number; height: number }>;
  outerPosition(): Promise<{ x: number; y: number }>;
  setInnerSize(width: number, height: number): Promise<void>;
  setOuterPosition(x: number, y: number): Promise<void>;
  /// Each resolves to a function that stops listening.
  onMoved(handler: () => void): Promise<() => void>;
  onResized(handler: () => void): Promise<() => void>;
}

export interface BoundsScheduler {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const defaultScheduler: BoundsScheduler = {
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export const TRACK_DELAY_MS = 300;

/// Strict on every edge: a rectangle that only touches a monitor does not count as shown there.
export function overlapsMonitor(bounds: WindowBounds, monitor: MonitorArea): boolean {
  return (
    bounds.x < monitor.x + monitor.width &&
    bounds.x + bounds.width > monitor.x &&
    bounds.y < monitor.y + monitor.height &&
    bounds.y + bounds.height > monitor.y
  );
}

export function isShownSomewhere(bounds: WindowBounds, monitors: readonly MonitorArea[]): boolean {
  return monitors.length === 0 || monitors.some((m) => overlapsMonitor(bounds, m));
}

/// Puts the window back where it was. Bounds on no connected monitor leave the configured,
/// centred placement; any failure is ignored and skips the rest.
export async function restoreWindowBounds(win: BoundsWindow, bounds: WindowBounds | null): Promise<void> {
  if (bounds === null) return;
  try {
    if (!isShownSomewhere(bounds, await win.monitors())) return;
    await win.setInnerSize(Math.round(bounds.width), Math.round(bounds.height));
    await win.setOuterPosition(Math.round(bounds.x), Math.round(bounds.y));
  } catch {
    // The window keeps its configured placement; nothing is worth telling the writer.
  }
}

/// Reports the window's bounds 300 ms after the last move or resize. Gives the function that
/// stops watching.
export function trackWindowBounds(
  win: BoundsWindow,
  report: (bounds: WindowBounds) => void,
  scheduler: BoundsScheduler = defaultScheduler,
): () => void {
  let timer: unknown = null;
  let stopped = false;
  const unlisteners: Array<() => void> = [];

  const read = async () => {
    timer = null;
    try {
      const [size, position] = await Promise.all([win.innerSize(), win.outerPosition()]);
      if (!stopped) report({ x: position.x, y: position.y, width: size.width, height: size.height });
    } catch {
      // A failed read reports nothing; the next move or resize tries again.
    }
  };
  const restart = () => {
    if (stopped) return;
    if (timer !== null) scheduler.clearTimeout(timer);
    timer = scheduler.setTimeout(() => void read(), TRACK_DELAY_MS);
  };
  const keep = (registration: Promise<() => void>) => {
    registration.then(
      (unlisten) => (stopped ? unlisten() : unlisteners.push(unlisten)),
      () => undefined, // No events: the bounds are simply not updated.
    );
  };
  keep(win.onMoved(restart));
  keep(win.onResized(restart));

  return () => {
    stopped = true;
    if (timer !== null) scheduler.clearTimeout(timer);
    timer = null;
    for (const unlisten of unlisteners.splice(0)) unlisten();
  };
}
