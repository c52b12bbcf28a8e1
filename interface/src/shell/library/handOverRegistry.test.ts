import { describe, expect, it } from "vitest";
import { settle } from "../../writing-core/testing/settle";
import { HandOverRegistry, type RegistryTimers } from "./handOverRegistry";

function manualTimers() {
  const pending: Array<{ fn: () => void; at: number; cleared: boolean }> = [];
  let now = 0;
  const timers: RegistryTimers = {
    setTimeout: (fn, ms) => {
      const entry = { fn, at: now + ms, cleared: false };
      pending.push(entry);
      return entry;
    },
    clearTimeout: (handle) => {
      (handle as { cleared: boolean }).cleared = true;
    },
  };
  return {
    timers,
    advance(ms: number) {
      now += ms;
      for (const entry of pending) {
        if (!entry.cleared && entry.at <= now) {
          entry.cleared = true;
          entry.fn();
        }
      }
    },
  };
}

function watch(promise: Promise<void>) {
  const state = { done: false };
  void promise.then(() => {
    state.done = true;
  });
  return state;
}

const noop = async () => undefined;

describe("HandOverRegistry", () => {
  it("gives the latest page's hand-over, and an old page's unregister leaves its successor", () => {
    const registry = new HandOverRegistry();
    const first = async () => undefined;
    const second = async () => undefined;
    const unregisterFirst = registry.register("a", first);
    registry.register("a", second);
    unregisterFirst();
    expect(registry.get("a")).toBe(second);
    expect(registry.get("b")).toBeNull();
  });

  it("completes departed at once for a draft no page has open", async () => {
    const registry = new HandOverRegistry(manualTimers().timers);
    const waiting = watch(registry.departed("a"));
    await settle(2);
    expect(waiting.done).toBe(true);
  });

  it("completes departed once the page unregisters and its final commit settles, failed or not", async () => {
    for (const outcome of ["fulfilled", "failed"] as const) {
      const clock = manualTimers();
      const registry = new HandOverRegistry(clock.timers);
      const unregister = registry.register("a", noop);
      const waiting = watch(registry.departed("a"));
      let settleCommit!: () => void;
      const commit = new Promise<void>((resolve, reject) => {
        settleCommit = outcome === "fulfilled" ? resolve : () => reject(new Error("commit failed"));
      });
      commit.catch(() => undefined);
      unregister(commit);
      await settle(2);
      expect(registry.get("a")).toBeNull();
      expect(waiting.done).toBe(false);
      settleCommit();
      await settle(2);
      expect(waiting.done).toBe(true);
    }
  });

  it("gives up waiting after 3,000 ms for a page that never unregisters", async () => {
    const clock = manualTimers();
    const registry = new HandOverRegistry(clock.timers);
    registry.register("a", noop);
    const waiting = watch(registry.departed("a"));
    clock.advance(2_999);
    await settle(2);
    expect(waiting.done).toBe(false);
    clock.advance(1);
    await settle(2);
    expect(waiting.done).toBe(true);
  });

  it("hands a replaced page's waiters to the page that unregisters last", async () => {
    const registry = new HandOverRegistry(manualTimers().timers);
    const unregisterOld = registry.register("a", noop);
    const waiting = watch(registry.departed("a"));
    const unregisterNew = registry.register("a", noop);
    unregisterOld();
    await settle(2);
    expect(waiting.done).toBe(false);
    unregisterNew();
    await settle(2);
    expect(waiting.done).toBe(true);
  });
});
