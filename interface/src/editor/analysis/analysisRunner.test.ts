import { describe, expect, it } from "vitest";

import { flushPromises, ManualScheduler } from "../testing/manualScheduler";
import { createAnalysisRunner, type RunOutcome } from "./analysisRunner";

/// A runner whose runs wait until the test settles them; the trace reads `run:s1@0`, `ok:s1`.
function harness() {
  const clock = new ManualScheduler();
  const trace: string[] = [];
  const pending: Array<{ signature: string; settle: (outcome: RunOutcome | Error) => void }> = [];
  const runner = createAnalysisRunner({
    setTimer: (callback, ms) => clock.setTimeout(callback, ms),
    clearTimer: (handle) => clock.clearTimeout(handle),
    run: (signature) => {
      trace.push(`run:${signature}@${clock.now()}`);
      return new Promise<RunOutcome>((resolve, reject) => {
        pending.push({
          signature,
          settle: (outcome) => (outcome instanceof Error ? reject(outcome) : resolve(outcome)),
        });
      });
    },
  });
  async function settle(outcome: RunOutcome | Error) {
    const next = pending.shift();
    if (!next) throw new Error("no run in flight");
    const covered = typeof outcome === "string" ? `=${outcome}` : "";
    trace.push(`${outcome === true || covered !== "" ? "ok" : "failed"}:${next.signature}${covered}`);
    next.settle(outcome);
    await flushPromises();
  }
  return { clock, trace, runner, settle };
}

describe("createAnalysisRunner", () => {
  it("runs 1,200 ms after the last schedule", async () => {
    const h = harness();
    h.runner.schedule("s1");
    await h.clock.advanceTo(1_000);
    h.runner.schedule("s2");
    await h.clock.advanceTo(2_199);
    expect(h.trace).toEqual([]);
    await h.clock.advanceTo(2_200);
    expect(h.trace).toEqual(["run:s2@2200"]);
    expect(h.runner.busy()).toBe(true);
    await h.settle(true);
    expect(h.runner.busy()).toBe(false);
  });

  it("does not schedule the signature that last succeeded, but keeps an armed timer", async () => {
    const h = harness();
    h.runner.runNow("s1");
    await h.settle(true);
    h.runner.schedule("s1");
    expect(h.clock.armed()).toEqual([]);
    h.runner.schedule("s2");
    h.runner.schedule("s1");
    await h.clock.advanceTo(5_000);
    expect(h.trace).toEqual(["run:s1@0", "ok:s1", "run:s2@1200"]);
  });

  it("keeps only the newest request behind the one in flight", async () => {
    const h = harness();
    h.runner.runNow("s1");
    h.runner.schedule("s2");
    await h.clock.advanceTo(1_200);
    h.runner.schedule("s3");
    await h.clock.advanceTo(2_400);
    await h.settle(true);
    await h.settle(true);
    expect(h.trace).toEqual(["run:s1@0", "ok:s1", "run:s3@2400", "ok:s3"]);
  });

  it("counts the newer words a run answered for as done: their timer and queued request do nothing", async () => {
    const h = harness();
    h.runner.runNow("s1");
    // The run's own save changes the words twice (its text, then the service's revision).
    h.runner.schedule("s2");
    h.runner.schedule("s3");
    await h.clock.advanceTo(1_200);
    await h.settle("s3");
    await h.clock.advanceTo(5_000);
    h.runner.schedule("s3");
    expect(h.clock.armed()).toEqual([]);
    h.runner.schedule("s4");
    await h.clock.advanceTo(6_200);
    expect(h.trace).toEqual(["run:s1@0", "ok:s1=s3", "run:s4@6200"]);
  });

  it("runs a forced request for the signature in flight again after it", async () => {
    const h = harness();
    h.runner.runNow("s1");
    h.runner.runNow("s1");
    await h.settle(true);
    await h.settle(true);
    expect(h.trace).toEqual(["run:s1@0", "ok:s1", "run:s1@0", "ok:s1"]);
  });

  it("ignores an unforced request for the signature in flight", async () => {
    const h = harness();
    h.runner.runNow("s1");
    h.runner.schedule("s1");
    await h.clock.advanceTo(1_200);
    await h.settle(true);
    expect(h.trace).toEqual(["run:s1@0", "ok:s1"]);
  });

  it("does not repeat a failed signature unless forced or changed", async () => {
    const h = harness();
    h.runner.runNow("s1");
    h.runner.schedule("s2");
    await h.clock.advanceTo(1_200);
    await h.settle(new Error("refused"));
    // The queued s2 differs from the last success, so it runs; it fails too.
    await h.settle(false);
    h.runner.schedule("s2");
    await h.clock.advanceTo(2_400);
    expect(h.trace).toEqual(["run:s1@0", "failed:s1", "run:s2@1200", "failed:s2", "run:s2@2400"]);
  });

  it("treats a run that throws at once as a failure", async () => {
    const clock = new ManualScheduler();
    const runner = createAnalysisRunner({
      setTimer: (callback, ms) => clock.setTimeout(callback, ms),
      clearTimer: (handle) => clock.clearTimeout(handle),
      run: () => {
        throw new Error("no bindings");
      },
    });
    runner.runNow("s1");
    await flushPromises();
    expect(runner.busy()).toBe(false);
  });

  it("after cancel ignores the run in flight and runs the last success again", async () => {
    const h = harness();
    h.runner.runNow("s1");
    await h.settle(true);
    h.runner.runNow("s2");
    h.runner.schedule("s3");
    h.runner.cancel();
    expect(h.runner.busy()).toBe(false);
    expect(h.clock.armed()).toEqual([]);
    await h.settle(true);
    h.runner.schedule("s1");
    await h.clock.advanceTo(1_200);
    expect(h.trace).toEqual(["run:s1@0", "ok:s1", "run:s2@0", "ok:s2", "run:s1@1200"]);
  });
});
