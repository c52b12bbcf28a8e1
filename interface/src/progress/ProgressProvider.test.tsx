// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { GoalInput } from "../contract";
import type { CapabilityState } from "../session/accountState";
import { DeskApiError } from "../session/deskApiError";
import { ProgressProvider } from "./ProgressProvider";
import { FakeDesk } from "./testing/fakeDesk";
import { busySnapshot, goal } from "./testing/snapshots";
import { useProgress } from "./useProgress";

afterEach(cleanup);

interface EngineInputs {
  capability: CapabilityState;
  engineStatus: string;
  lastPullAt: string | null;
  online: boolean;
}

const READY: EngineInputs = { capability: "available", engineStatus: "ready", lastPullAt: null, online: true };

function mount(initial: Partial<EngineInputs> = {}) {
  const desk = new FakeDesk();
  let clock = 1_000_000;
  let inputs: EngineInputs = { ...READY, ...initial };
  const wrapper = ({ children }: { children: ReactNode }) => (
    <ProgressProvider desk={desk} now={() => clock} {...inputs}>
      {children}
    </ProgressProvider>
  );
  const hook = renderHook(() => useProgress(), { wrapper });
  return {
    desk,
    hook,
    get state() {
      return hook.result.current;
    },
    advance(ms: number) {
      clock += ms;
    },
    /// The engine moves on: a pull, a status or a capability change.
    engine(patch: Partial<EngineInputs>) {
      inputs = { ...inputs, ...patch };
      hook.rerender();
    },
    async reply(call: string, value: unknown) {
      await act(async () => desk.reply(call, value));
    },
    async fail(call: string, error: unknown) {
      await act(async () => desk.fail(call, error));
    },
  };
}

describe("ProgressProvider reads", () => {
  it("reads once the engine is ready, not before", async () => {
    const h = mount({ engineStatus: "starting" });
    expect(h.desk.calls).toEqual([]);
    expect(h.state.status).toBe("loading");
    h.engine({ engineStatus: "ready" });
    const snap = busySnapshot();
    await h.reply("getProgress", snap);
    expect(h.state).toMatchObject({ status: "ready", snapshot: snap, stale: false, capability: "available" });
  });

  it("follows the engine's pulls through the 30-second throttle", async () => {
    const h = mount();
    await h.reply("getProgress", busySnapshot());
    h.advance(10_000);
    h.engine({ lastPullAt: "2026-03-04T10:00:10Z" });
    expect(h.desk.calls).toEqual(["getProgress"]);
    h.advance(20_000);
    h.engine({ lastPullAt: "2026-03-04T10:00:30Z" });
    expect(h.desk.calls).toEqual(["getProgress", "getProgress"]);
  });

  it("a capability change while ready asks for a read, still throttled", async () => {
    const h = mount({ capability: "unknown" });
    await h.reply("getProgress", busySnapshot());
    h.engine({ capability: "available" });
    expect(h.desk.calls).toEqual(["getProgress"]);
    h.advance(30_000);
    h.engine({ capability: "unknown" });
    expect(h.desk.calls).toEqual(["getProgress", "getProgress"]);
  });

  it("refresh during a read reads once more right after it, however often it is asked", async () => {
    const h = mount();
    for (let i = 0; i < 3; i += 1) void h.state.refresh();
    expect(h.desk.open).toEqual(["getProgress"]);
    const fresher = busySnapshot({ goalProgress: 700 });
    await h.reply("getProgress", busySnapshot());
    expect(h.desk.open).toEqual(["getProgress"]);
    await h.reply("getProgress", fresher);
    expect(h.desk.calls).toEqual(["getProgress", "getProgress"]);
    expect(h.state.snapshot).toBe(fresher);
  });

  it("a refresh settles once its read has landed", async () => {
    const h = mount();
    await h.reply("getProgress", busySnapshot());
    const fresher = busySnapshot({ goalProgress: 900 });
    let settled = false;
    await act(async () => {
      void h.state.refresh().then(() => (settled = true));
    });
    expect(settled).toBe(false);
    await h.reply("getProgress", fresher);
    expect(settled).toBe(true);
    expect(h.state.snapshot).toBe(fresher);
  });

  it("a failed read keeps the last snapshot and marks it stale until a read succeeds", async () => {
    const h = mount();
    const first = busySnapshot();
    await h.reply("getProgress", first);
    void h.state.refresh();
    await h.fail("getProgress", new DeskApiError("network"));
    expect(h.state).toMatchObject({ status: "ready", snapshot: first, stale: true });
    void h.state.refresh();
    const second = busySnapshot({ goalProgress: 500 });
    await h.reply("getProgress", second);
    expect(h.state).toMatchObject({ status: "ready", snapshot: second, stale: false });
  });

  it("a first read that fails makes the region unavailable; a later success makes it ready", async () => {
    const h = mount();
    await h.fail("getProgress", new DeskApiError("server_error", { status: 503 }));
    expect(h.state).toMatchObject({ status: "unavailable", snapshot: null, stale: true });
    void h.state.refresh();
    await h.reply("getProgress", busySnapshot());
    expect(h.state.status).toBe("ready");
  });

  it("reads nothing while the capability is absent", async () => {
    const h = mount({ capability: "absent" });
    await act(async () => h.state.refresh());
    h.engine({ lastPullAt: "2026-03-04T10:00:10Z" });
    expect(h.desk.calls).toEqual([]);
    expect(h.state).toMatchObject({ status: "loading", capability: "absent" });
  });

  it("is stale while the engine is offline", async () => {
    const h = mount();
    await h.reply("getProgress", busySnapshot());
    h.engine({ online: false });
    expect(h.state.stale).toBe(true);
    h.engine({ online: true });
    expect(h.state.stale).toBe(false);
  });
});

describe("ProgressProvider goal changes", () => {
  it("setGoal sends the goal and adopts the reply's snapshot as a read would", async () => {
    const h = mount();
    await h.fail("getProgress", new DeskApiError("network"));
    const input: GoalInput = { unit: "lines", cadence: "weekly", target: 70, daysOff: [0] };
    let result: unknown;
    await act(async () => {
      void h.state.setGoal(input).then((r) => (result = r));
    });
    const adopted = busySnapshot({ goal: goal({ unit: "lines", cadence: "weekly", target: 70 }) });
    await h.reply("setGoal", { goal: adopted.goal, snapshot: adopted });
    expect(h.desk.sentGoals).toEqual([input]);
    expect(result).toEqual({ ok: true });
    expect(h.state).toMatchObject({ status: "ready", snapshot: adopted, stale: false });
  });

  it("archiveGoal adopts the reply's snapshot without going through the throttle", async () => {
    const h = mount();
    await h.reply("getProgress", busySnapshot());
    const after = busySnapshot({ goal: null, dailyTarget: null });
    let result: unknown;
    await act(async () => {
      void h.state.archiveGoal().then((r) => (result = r));
    });
    await h.reply("archiveGoal", { archived: true, snapshot: after });
    expect(result).toEqual({ ok: true });
    expect(h.state.snapshot).toBe(after);
    expect(h.desk.calls).toEqual(["getProgress", "archiveGoal"]);
  });

  it.each([
    ["a refusal naming a field", new DeskApiError("invalid_request", { status: 400, reason: "end_date_past" }), "end_date_past"],
    ["a refusal naming nothing known", new DeskApiError("invalid_request", { status: 400, reason: "weather" }), null],
    ["a time-out", new DeskApiError("timeout"), null],
  ])("%s answers a refusal and leaves the snapshot alone", async (_case, error, refusal) => {
    const h = mount();
    const kept = busySnapshot();
    await h.reply("getProgress", kept);
    let result: unknown;
    await act(async () => {
      void h.state.setGoal({ unit: "words", cadence: "deadline", target: 5, endDate: "2026-01-01" }).then((r) => (result = r));
    });
    await h.fail("setGoal", error);
    expect(result).toEqual({ ok: false, refusal });
    expect(h.state).toMatchObject({ snapshot: kept, stale: false, status: "ready" });
  });

  it("a read that was out while the goal changed never replaces the change's snapshot; a later read does", async () => {
    const h = mount();
    const fromGoal = busySnapshot({ goalProgress: 1 });
    const olderRead = busySnapshot({ goal: null, dailyTarget: null });
    const laterRead = busySnapshot({ goalProgress: 2 });
    await act(async () => {
      void h.state.setGoal({ unit: "words", cadence: "weekly", target: 5 });
    });
    await h.reply("setGoal", { goal: goal(), snapshot: fromGoal });
    await h.reply("getProgress", olderRead);
    expect(h.state.snapshot).toBe(fromGoal);
    await act(async () => {
      void h.state.refresh();
    });
    await h.reply("getProgress", laterRead);
    expect(h.state.snapshot).toBe(laterRead);
  });

  it("a read asked for while a goal change is out does not undo the change when it lands after it", async () => {
    const h = mount();
    await h.reply("getProgress", busySnapshot());
    const fromGoal = busySnapshot({ goalProgress: 1 });
    await act(async () => {
      void h.state.setGoal({ unit: "words", cadence: "weekly", target: 5 });
      void h.state.refresh();
    });
    await h.reply("setGoal", { goal: goal(), snapshot: fromGoal });
    await h.reply("getProgress", busySnapshot({ goal: null, dailyTarget: null }));
    expect(h.state.snapshot).toBe(fromGoal);
  });

  it("of two goal changes, the later one's reply stands even when the earlier lands last", async () => {
    const h = mount();
    await h.reply("getProgress", busySnapshot());
    const first = busySnapshot({ goalProgress: 1 });
    const second = busySnapshot({ goalProgress: 2 });
    await act(async () => {
      void h.state.setGoal({ unit: "words", cadence: "weekly", target: 5 });
      void h.state.setGoal({ unit: "words", cadence: "weekly", target: 9 });
    });
    await act(async () => h.desk.replyNewest("setGoal", { goal: goal(), snapshot: second }));
    await h.reply("setGoal", { goal: goal(), snapshot: first });
    expect(h.state.snapshot).toBe(second);
  });
});

describe("useProgress outside the provider", () => {
  it("reads nothing and refuses goal changes without sending", async () => {
    const { result } = renderHook(() => useProgress());
    expect(result.current).toMatchObject({ capability: "unknown", status: "loading", snapshot: null, stale: false });
    await expect(result.current.refresh()).resolves.toBeUndefined();
    await expect(result.current.setGoal({ unit: "words", cadence: "weekly", target: 5 })).resolves.toEqual({ ok: false, refusal: null });
    await expect(result.current.archiveGoal()).resolves.toEqual({ ok: false, refusal: null });
  });
});
