/// A scheduler whose clock moves only when the test says so.

import type { EditorScheduler } from "../editorScheduler";

type Timer = { id: number; at: number; run: () => void };

export class ManualScheduler implements EditorScheduler {
  private time = 0;
  private nextId = 1;
  private timers: Timer[] = [];

  readonly now = (): number => this.time;

  setTimeout(callback: () => void, ms: number): number {
    const id = this.nextId++;
    this.timers.push({ id, at: this.time + ms, run: callback });
    return id;
  }

  clearTimeout(handle: unknown): void {
    this.timers = this.timers.filter((t) => t.id !== handle);
  }

  /// Times at which timers are armed, earliest first.
  armed(): number[] {
    return this.timers.map((t) => t.at).sort((x, y) => x - y);
  }

  /// Moves the clock to `time`, running every timer due on the way in order, and letting the
  /// promises each one starts settle before the next.
  async advanceTo(time: number): Promise<void> {
    for (;;) {
      const due = this.timers.filter((t) => t.at <= time).sort((x, y) => x.at - y.at || x.id - y.id)[0];
      if (!due) break;
      this.timers = this.timers.filter((t) => t !== due);
      this.time = due.at;
      due.run();
      await flushPromises();
    }
    this.time = time;
    await flushPromises();
  }
}

/// Lets every already-settled promise chain run to its end.
export async function flushPromises(): Promise<void> {
  for (let i = 0; i < 20; i++) await Promise.resolve();
}
