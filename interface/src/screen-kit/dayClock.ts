/// One clock for every label that reads a time as "today": it wakes once, at the next local
/// midnight, for all of them, so a row drawn before midnight shows its date once the day has
/// turned although its draft never changed.

export interface DayClockTimers {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  now(): number;
}

const SYSTEM_TIMERS: DayClockTimers = {
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
  now: () => Date.now(),
};

/// A timer may fire a little early by the clock it is compared with; waking this much after
/// midnight makes sure the new day has begun when the clock is read.
const PAST_MIDNIGHT_MS = 1_000;

export interface DayClock {
  /// The start of the current local day, in milliseconds; the same number all day long.
  today(): number;
  /// Calls `listener` when the day turns; the clock keeps a timer only while someone listens.
  subscribe(listener: () => void): () => void;
}

function startOfDay(time: number): number {
  const at = new Date(time);
  return new Date(at.getFullYear(), at.getMonth(), at.getDate()).getTime();
}

function nextMidnight(time: number): number {
  const at = new Date(time);
  return new Date(at.getFullYear(), at.getMonth(), at.getDate() + 1).getTime();
}

export function createDayClock(timers: DayClockTimers = SYSTEM_TIMERS): DayClock {
  const listeners = new Set<() => void>();
  let day = startOfDay(timers.now());
  let timer: unknown = null;

  const arm = () => {
    const now = timers.now();
    timer = timers.setTimeout(wake, nextMidnight(now) - now + PAST_MIDNIGHT_MS);
  };
  function wake() {
    timer = null;
    arm();
    const turned = startOfDay(timers.now());
    if (turned === day) return;
    day = turned;
    for (const listener of [...listeners]) listener();
  }

  return {
    today: () => {
      // Read while nobody listens (no timer runs), the day may have turned since it was kept.
      if (timer === null) day = startOfDay(timers.now());
      return day;
    },
    subscribe: (listener) => {
      listeners.add(listener);
      if (timer === null) arm();
      return () => {
        listeners.delete(listener);
        if (listeners.size === 0 && timer !== null) {
          timers.clearTimeout(timer);
          timer = null;
        }
      };
    },
  };
}

/// The clock the screens share.
export const DAY_CLOCK: DayClock = createDayClock();
