/// A clock and timers moved by hand, so tests can say exactly when each timer fires.

import type { Scheduler, TimerHandle } from "../scheduler";

interface Timer {
  id: number;
  at: number;
  callback: () => void;
}

export interface ManualScheduler extends Scheduler {
  /// Milliseconds since the scheduler was made.
  readonly time: number;
  /// Moves the clock forward, firing each due timer at its own time, in order.
  advance(ms: number): void;
  /// Due times (relative to now) of the armed timers, soonest first.
  pendingDelays(): number[];
  now(): Date;
}

export const SCHEDULER_EPOCH = Date.UTC(2026, 0, 5, 9, 0, 0);

export function createManualScheduler(): ManualScheduler {
  let time = 0;
  let nextId = 1;
  const timers = new Map<number, Timer>();
  return {
    get time() {
      return time;
    },
    setTimeout: (callback, ms): TimerHandle => {
      const id = nextId++;
      timers.set(id, { id, at: time + Math.max(0, ms), callback });
      return id;
    },
    clearTimeout: (handle) => {
      timers.delete(handle as number);
    },
    advance(ms) {
      const target = time + ms;
      for (;;) {
        const due = [...timers.values()].filter((t) => t.at <= target).sort((a, b) => a.at - b.at || a.id - b.id)[0];
        if (!due) break;
        timers.delete(due.id);
        time = due.at;
        due.callback();
      }
      time = target;
    },
    pendingDelays: () => [...timers.values()].map((t) => t.at - time).sort((a, b) => a - b),
    now: () => new Date(SCHEDULER_EPOCH + time),
  };
}
