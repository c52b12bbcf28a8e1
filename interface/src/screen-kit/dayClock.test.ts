import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createDayClock } from "./dayClock";

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 11, 17, 23, 59, 30));
});
afterEach(() => void vi.useRealTimers());

describe("the day clock", () => {
  it("tells its listeners once at each local midnight, and keeps no timer once nobody listens", () => {
    const clock = createDayClock();
    const turns: number[] = [];
    const stop = clock.subscribe(() => turns.push(clock.today()));
    expect(clock.today()).toBe(new Date(2026, 11, 17).getTime());
    vi.advanceTimersByTime(29_000);
    expect(turns).toEqual([]);
    vi.advanceTimersByTime(2_000);
    expect(turns).toEqual([new Date(2026, 11, 18).getTime()]);
    vi.advanceTimersByTime(24 * 60 * 60 * 1_000);
    expect(turns).toEqual([new Date(2026, 11, 18).getTime(), new Date(2026, 11, 19).getTime()]);
    stop();
    expect(vi.getTimerCount()).toBe(0);
    // Read without listeners, it still gives the day it is.
    vi.advanceTimersByTime(24 * 60 * 60 * 1_000);
    expect(clock.today()).toBe(new Date(2026, 11, 20).getTime());
  });
});
