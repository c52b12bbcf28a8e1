/// `menuUpdateQueue`: one per page. Installs run one at a time; at most one waits, and a newer
/// submission replaces it, so a burst of state changes costs the running install plus one.

/// The stall report's limit: a native menu call that has not answered by then is stuck.
export const MENU_STALL_MS = 15_000;

export interface StallTimers {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const pageTimers: StallTimers = {
  setTimeout: (fn, ms) => setTimeout(fn, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export type MenuTask = () => Promise<void>;

export class MenuUpdateQueue {
  #running = false;
  #waiting: MenuTask | null = null;
  #idle: (() => void)[] = [];
  readonly #report: (error: Error) => void;
  readonly #timers: StallTimers;

  /// `report` hears every task failure and every stall; neither stops the queue.
  constructor(report: (error: Error) => void, timers: StallTimers = pageTimers) {
    this.#report = report;
    this.#timers = timers;
  }

  /// Runs `task` now when nothing runs; otherwise it waits in place of any waiting task.
  submit(task: MenuTask): void {
    this.#waiting = task;
    if (!this.#running) this.#startNext();
  }

  /// Resolves once no task runs or waits.
  whenIdle(): Promise<void> {
    if (!this.#running && this.#waiting === null) return Promise.resolve();
    return new Promise((resolve) => this.#idle.push(resolve));
  }

  #startNext(): void {
    const task = this.#waiting;
    this.#waiting = null;
    if (task === null) {
      for (const resolve of this.#idle.splice(0)) resolve();
      return;
    }
    this.#running = true;
    // The stalled task keeps running: its native calls may still answer, and cutting it off
    // would let the next install interleave with them.
    const stall = this.#timers.setTimeout(
      () => this.#report(new Error(`a menu update has not finished after ${MENU_STALL_MS} ms`)),
      MENU_STALL_MS,
    );
    void Promise.resolve()
      .then(task)
      .catch((error: unknown) => this.#report(error instanceof Error ? error : new Error(String(error))))
      .finally(() => {
        this.#timers.clearTimeout(stall);
        this.#running = false;
        this.#startNext();
      });
  }
}
