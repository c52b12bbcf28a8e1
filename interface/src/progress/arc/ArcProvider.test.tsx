// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { CapabilityState } from "../../session";
import { DeskApiError } from "../../session/deskApiError";
import { ArcProvider } from "./ArcProvider";
import type { ArcRequestResult } from "./arcState";
import { FakeArcDesk } from "./testing/fakeArcDesk";
import { fullReport, overview } from "./testing/arcRecords";
import { useArc } from "./useArc";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

afterEach(cleanup);

interface Inputs {
  capability: CapabilityState;
  online: boolean;
}

function mount(initial: Partial<Inputs> = {}) {
  const desk = new FakeArcDesk();
  const reloadAccount = vi.fn(async () => undefined);
  let clock = 1_000_000;
  let inputs: Inputs = { capability: "available", online: true, ...initial };
  const wrapper = ({ children }: { children: ReactNode }) => (
    <ArcProvider desk={desk} reloadAccount={reloadAccount} now={() => clock} {...inputs}>
      {children}
    </ArcProvider>
  );
  const hook = renderHook(() => useArc(), { wrapper });
  return {
    desk,
    reloadAccount,
    get state() {
      return hook.result.current;
    },
    advance(ms: number) {
      clock += ms;
    },
    change(patch: Partial<Inputs>) {
      inputs = { ...inputs, ...patch };
      hook.rerender();
    },
    async act<T>(fn: () => T): Promise<T> {
      let out!: T;
      await act(async () => {
        out = fn();
      });
      return out;
    },
    /// Starts a request; its answer is read once the desk has replied.
    async ask(): Promise<{ result: () => ArcRequestResult | undefined }> {
      let result: ArcRequestResult | undefined;
      await act(async () => {
        void hook.result.current.request().then((r) => (result = r));
      });
      return { result: () => result };
    },
  };
}

describe("ArcProvider overview reads", () => {
  it("reads only when asked, and settles with the overview", async () => {
    const h = mount();
    expect(h.desk.calls).toEqual([]);
    expect(h.state.read).toBe("pending");
    await h.act(() => void h.state.refresh());
    await h.act(() => h.desk.reply("overview", overview([1])));
    expect(h.state).toMatchObject({ read: "settled", overview: overview([1]), countsStale: false });
  });

  it("reads at most once per 30 s when not forced", async () => {
    const h = mount();
    await h.act(() => void h.state.refresh());
    await h.act(() => h.desk.reply("overview", overview()));
    await h.act(() => void h.state.refresh());
    h.advance(29_999);
    await h.act(() => void h.state.refresh());
    expect(h.desk.calls).toEqual(["overview"]);
    h.advance(1);
    await h.act(() => void h.state.refresh());
    expect(h.desk.calls).toEqual(["overview", "overview"]);
  });

  it("keeps the last overview through a failed read and marks the counts stale", async () => {
    const h = mount();
    await h.act(() => void h.state.refresh());
    await h.act(() => h.desk.reply("overview", overview([1])));
    h.advance(30_000);
    await h.act(() => void h.state.refresh());
    await h.act(() => h.desk.fail("overview", new DeskApiError("network")));
    expect(h.state).toMatchObject({ read: "settled", overview: overview([1]), countsStale: true });
  });

  it("settles without an overview when the first read fails", async () => {
    const h = mount();
    await h.act(() => void h.state.refresh());
    await h.act(() => h.desk.fail("overview", new DeskApiError("timeout")));
    expect(h.state).toMatchObject({ read: "settled", overview: null, countsStale: true });
  });

  it("marks the counts stale while offline", async () => {
    const h = mount();
    await h.act(() => void h.state.refresh());
    await h.act(() => h.desk.reply("overview", overview()));
    h.change({ online: false });
    expect(h.state.countsStale).toBe(true);
  });

  it("reads nothing while the capability is absent", async () => {
    const h = mount({ capability: "absent" });
    await h.act(() => void h.state.refresh());
    expect(h.desk.calls).toEqual([]);
    expect(h.state.capability).toBe("absent");
  });
});

describe("ArcProvider requests", () => {
  async function withOverview(ids: number[]) {
    const h = mount();
    await h.act(() => void h.state.refresh());
    await h.act(() => h.desk.reply("overview", overview(ids)));
    return h;
  }

  it("caches the new report, reloads the account and re-reads the overview before answering", async () => {
    const h = await withOverview([1]);
    const asked = await h.ask();
    expect(h.state.pending).toBe(true);
    await h.act(() => h.desk.reply("request", { report: fullReport(2) }));
    expect(h.reloadAccount).toHaveBeenCalledTimes(1);
    expect(h.desk.open).toEqual(["overview"]);
    expect(asked.result()).toBeUndefined();
    await h.act(() => h.desk.reply("overview", overview([2, 1])));
    expect(asked.result()).toEqual({ kind: "report", report: fullReport(2) });
    expect(h.state.reportFor(2)).toEqual(fullReport(2));
    expect(h.state.pending).toBe(false);
    expect(h.state.overview?.reports.map((r) => r.id)).toEqual([2, 1]);
  });

  it("answers a second ask at once with the empty refusal and sends nothing", async () => {
    const h = await withOverview([]);
    await h.ask();
    const second = await h.ask();
    expect(second.result()).toEqual({ kind: "refusal", text: "" });
    expect(h.desk.calls.filter((c) => c === "request")).toHaveLength(1);
  });

  it("recovers a report that shows after a time-out", async () => {
    const h = await withOverview([1]);
    const asked = await h.ask();
    await h.act(() => h.desk.fail("request", new DeskApiError("timeout")));
    await h.act(() => h.desk.reply("overview", overview([3, 1])));
    expect(asked.result()).toEqual({ kind: "recovered", id: 3 });
    expect(h.state.pending).toBe(false);
  });

  it("says the unclear sentence when nothing new shows, or the read fails", async () => {
    const h = await withOverview([1]);
    const first = await h.ask();
    await h.act(() => h.desk.fail("request", new Error("dropped")));
    await h.act(() => h.desk.reply("overview", overview([1])));
    expect(first.result()).toMatchObject({ kind: "refusal", text: expect.stringMatching(/^That request didn't come back/) });
    const second = await h.ask();
    await h.act(() => h.desk.fail("request", new DeskApiError("network")));
    await h.act(() => h.desk.fail("overview", new DeskApiError("network")));
    expect(second.result()).toMatchObject({ kind: "refusal", text: expect.stringMatching(/^That request didn't come back/) });
  });

  it("refuses not_eligible with its sentence and reads the overview again without waiting", async () => {
    const h = await withOverview([1]);
    const asked = await h.ask();
    await h.act(() => h.desk.fail("request", new DeskApiError("not_eligible")));
    expect(asked.result()).toMatchObject({ kind: "refusal", text: expect.stringMatching(/^There aren't enough results/) });
    expect(h.desk.open).toEqual(["overview"]);
    expect(h.state.pending).toBe(false);
  });

  it.each(["rate_limited", "retry_later", "unauthorized", "not_found", "invalid_request"])(
    "a clear %s refusal reads nothing",
    async (code) => {
      const h = await withOverview([1]);
      const asked = await h.ask();
      await h.act(() => h.desk.fail("request", new DeskApiError(code)));
      expect(asked.result()?.kind).toBe("refusal");
      expect(h.desk.open).toEqual([]);
    },
  );
});

describe("ArcProvider reports", () => {
  it("loads a report once and then answers from the cache", async () => {
    const h = mount();
    const first = h.state.loadReport(5);
    await h.act(() => h.desk.reply("report:5", { report: fullReport(5) }));
    await expect(first).resolves.toEqual(fullReport(5));
    await expect(h.state.loadReport(5)).resolves.toEqual(fullReport(5));
    expect(h.desk.calls).toEqual(["report:5"]);
    expect(h.state.reportFor(5)).toEqual(fullReport(5));
  });

  it("passes a failed load to the caller", async () => {
    const h = mount();
    const failure = new DeskApiError("not_found");
    const refused = expect(h.state.loadReport(9)).rejects.toBe(failure);
    await h.act(() => h.desk.fail("report:9", failure));
    await refused;
    expect(h.state.reportFor(9)).toBeNull();
  });
});
