import { describe, expect, it } from "vitest";

import type { AvailableUpdate, UpdateApi } from "./updateApi";
import { createUpdateController } from "./updateController";
import { INITIAL_UPDATER_PHASE, updaterStep, type UpdaterAction, type UpdaterPhase } from "./updaterState";
import { deferred } from "../../testing/deferred";

/// A promise the test settles by hand.

type Step = "check" | "download" | "install" | "relaunch" | "beforeInstall";

/// A fake shell whose every step waits for the test, and a trace of calls and dispatches.
function harness() {
  const trace: string[] = [];
  const pending = new Map<Step, ReturnType<typeof deferred<unknown>>>();
  const wait = <T>(step: Step, detail = ""): Promise<T> => {
    trace.push(`${step}${detail}`);
    const d = deferred<unknown>();
    pending.set(step, d);
    return d.promise as Promise<T>;
  };
  const update: AvailableUpdate = {
    version: "1.1.0",
    download: () => wait("download"),
    install: () => wait("install"),
  };
  const api: UpdateApi = { check: () => wait("check"), relaunch: () => wait("relaunch") };
  let state: UpdaterPhase = INITIAL_UPDATER_PHASE;
  const dispatch = (action: UpdaterAction) => {
    trace.push(`>${action.type}${"manual" in action ? (action.manual ? ":manual" : ":auto") : ""}`);
    state = updaterStep(state, action);
  };
  const controller = createUpdateController(api, dispatch);
  const settle = async (step: Step, outcome: { value?: unknown; error?: unknown }) => {
    const d = pending.get(step);
    if (!d) throw new Error(`nothing waits at ${step}`);
    pending.delete(step);
    if ("error" in outcome) d.reject(outcome.error);
    else d.resolve(outcome.value);
    await new Promise((r) => setTimeout(r, 0));
  };
  const beforeInstall = () => wait("beforeInstall");
  return { trace, update, controller, settle, beforeInstall, dispatch, state: () => state };
}

/// Runs a check to a downloaded package.
async function downloadedHarness() {
  const h = harness();
  const run = h.controller.run(false);
  await h.settle("check", { value: h.update });
  await h.settle("download", {});
  await run;
  h.trace.length = 0;
  return h;
}

describe("run", () => {
  it.each([
    ["automatic", false, { phase: "idle" }],
    ["manual", true, { phase: "current" }],
  ] as const)("a %s check that finds nothing", async (_name, manual, end) => {
    const h = harness();
    const run = h.controller.run(manual);
    await h.settle("check", { value: null });
    await run;
    expect(h.trace).toEqual([`>check:${manual ? "manual" : "auto"}`, "check", ">none"]);
    expect(h.state()).toEqual(end);
  });

  it("downloads a found update in the background, then offers it", async () => {
    const h = harness();
    const run = h.controller.run(false);
    await h.settle("check", { value: h.update });
    expect(h.state()).toEqual({ phase: "downloading", version: "1.1.0", manual: false });
    await h.settle("download", {});
    await run;
    expect(h.trace).toEqual([">check:auto", "check", ">found", "download", ">downloaded"]);
    expect(h.state()).toEqual({ phase: "ready", version: "1.1.0", deferred: false });
  });

  it("a manual check while an automatic one runs changes nothing", async () => {
    const h = harness();
    const automatic = h.controller.run(false);
    await h.controller.run(true);
    await h.settle("check", { value: null });
    await automatic;
    expect(h.trace).toEqual([">check:auto", "check", ">none"]);
    // No "Lumeno is up to date." for the writer who asked meanwhile.
    expect(h.state()).toEqual({ phase: "idle" });
  });

  it("a manual check after Later shows the notice again without asking the server", async () => {
    const h = await downloadedHarness();
    h.dispatch({ type: "later" });
    await h.controller.run(false);
    expect(h.state()).toEqual({ phase: "ready", version: "1.1.0", deferred: true });
    await h.controller.run(true);
    expect(h.trace).toEqual([">later", ">check:auto", ">check:manual"]);
    expect(h.state()).toEqual({ phase: "ready", version: "1.1.0", deferred: false });
  });

  it.each([
    ["check", "automatic", false, { phase: "idle" }],
    ["check", "manual", true, { phase: "failed" }],
    ["download", "automatic", false, { phase: "idle" }],
    ["download", "manual", true, { phase: "failed" }],
  ] as const)("a failed %s of a %s check", async (step, _name, manual, end) => {
    const h = harness();
    const run = h.controller.run(manual);
    if (step === "download") await h.settle("check", { value: h.update });
    await h.settle(step, { error: new Error("network") });
    await run;
    expect(h.trace.at(-1)).toBe(">failed");
    expect(h.state()).toEqual(end);
    // The in-flight mark is cleared: the next check asks the server again.
    h.trace.length = 0;
    const again = h.controller.run(false);
    expect(h.trace).toEqual([">check:auto", "check"]);
    await h.settle("check", { value: null });
    await again;
  });
});

describe("restart", () => {
  it("runs the close flow, installs, then relaunches", async () => {
    const h = await downloadedHarness();
    const restart = h.controller.restart(h.beforeInstall);
    expect(h.state()).toEqual({ phase: "installing", version: "1.1.0" });
    await h.settle("beforeInstall", {});
    await h.settle("install", {});
    expect(h.trace).toEqual([">install", "beforeInstall", "install", "relaunch"]);
    await h.settle("relaunch", {});
    await restart;
  });

  it.each(["beforeInstall", "install", "relaunch"] as const)(
    "a failure of %s shows the ready notice again and keeps the package",
    async (failing) => {
      const h = await downloadedHarness();
      const restart = h.controller.restart(h.beforeInstall);
      for (const step of ["beforeInstall", "install", "relaunch"] as const) {
        if (step === failing) {
          await h.settle(step, { error: new Error(step) });
          break;
        }
        await h.settle(step, {});
      }
      await restart;
      expect(h.trace.at(-1)).toBe(">install-failed");
      expect(h.state()).toEqual({ phase: "ready", version: "1.1.0", deferred: false });

      h.trace.length = 0;
      const retry = h.controller.restart(h.beforeInstall);
      expect(h.trace).toEqual([">install", "beforeInstall"]);
      await h.settle("beforeInstall", { error: new Error("again") });
      await retry;
    },
  );

  it("does nothing without a downloaded package, or while a restart runs", async () => {
    const h = harness();
    await h.controller.restart(h.beforeInstall);
    expect(h.trace).toEqual([]);

    const ready = await downloadedHarness();
    const first = ready.controller.restart(ready.beforeInstall);
    await ready.controller.restart(ready.beforeInstall);
    expect(ready.trace).toEqual([">install", "beforeInstall"]);
    await ready.settle("beforeInstall", { error: new Error("stop") });
    await first;
  });
});
