import { describe, expect, it } from "vitest";

import { runCloseFlow, type CloseFlowOptions } from "./closeFlow";
import { ManualScheduler } from "./testing/manualScheduler";

const settle = () => new Promise((r) => setTimeout(r, 0));

function flowWith(overrides: Partial<CloseFlowOptions>, scheduler = new ManualScheduler()) {
  const log: string[] = [];
  const options: CloseFlowOptions = {
    beforeClose: [async () => void log.push("save-now")],
    flush: async () => void log.push("flush"),
    persistPrefs: async () => void log.push("prefs"),
    destroy: async () => {
      log.push("app_background");
      log.push("destroy");
    },
    onSendTimedOut: () => void log.push("close_send_timed_out"),
    setTimeoutImpl: (fn, ms) => scheduler.setTimeout(fn, ms),
    clearTimeoutImpl: (h) => scheduler.clearTimeout(h),
    ...overrides,
  };
  return { log, options, scheduler };
}

describe("runCloseFlow", () => {
  it("commits, flushes, saves preferences, then destroys, with no timeout recorded", async () => {
    const { log, options, scheduler } = flowWith({});
    await runCloseFlow(options);
    expect(log).toEqual(["save-now", "flush", "prefs", "app_background", "destroy"]);
    expect(scheduler.pending).toBe(0);
  });

  it("a flush that never ends is abandoned after the budget, reported once", async () => {
    const { log, options, scheduler } = flowWith({ flush: () => new Promise(() => undefined) });
    const done = runCloseFlow(options);
    await settle();
    scheduler.advance(2999);
    await settle();
    expect(log).toEqual(["save-now"]);
    scheduler.advance(1);
    await done;
    expect(log).toEqual(["save-now", "close_send_timed_out", "prefs", "app_background", "destroy"]);
  });

  it("a throwing hook and a failing flush and preferences save never stop the flow", async () => {
    const { log, options } = flowWith({
      beforeClose: [
        async () => {
          throw new Error("hook");
        },
        async () => void log.push("second hook"),
      ],
      flush: async () => {
        log.push("flush");
        throw new Error("offline");
      },
      persistPrefs: async () => {
        throw new Error("store_io");
      },
    });
    await runCloseFlow(options);
    expect(log).toEqual(["second hook", "flush", "app_background", "destroy"]);
  });

  it("the update path never destroys and never reports a timeout", async () => {
    const { log, options, scheduler } = flowWith({
      flush: () => new Promise(() => undefined),
      destroy: async () => undefined,
      onSendTimedOut: undefined,
    });
    const done = runCloseFlow(options);
    await settle();
    scheduler.advance(3000);
    await done;
    expect(log).toEqual(["save-now", "prefs"]);
  });

  it.each([
    { answer: true, steps: ["save-now", "flush", "prefs", "asked", "app_background", "destroy"] },
    { answer: false, steps: ["save-now", "flush", "prefs", "asked"] },
  ])("asks, once the saving is over, whether the window may go: $answer", async ({ answer, steps }) => {
    const { log, options, scheduler } = flowWith({
      mayClose: async () => {
        log.push("asked");
        return answer;
      },
    });
    await runCloseFlow(options);
    expect(log).toEqual(steps);
    expect(scheduler.pending).toBe(0);
  });

  it("a failing destroy fails the flow", async () => {
    const { options } = flowWith({
      destroy: async () => {
        throw new Error("no_window");
      },
    });
    await expect(runCloseFlow(options)).rejects.toThrow("no_window");
  });
});
