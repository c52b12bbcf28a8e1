// @vitest-environment jsdom
import { act, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import { ManualScheduler } from "../testing/manualScheduler";
import { closeFlowBeforeInstall } from "./installCloseFlow";
import type { AvailableUpdate, UpdateApi } from "./updateApi";
import { CHECK_INTERVAL_MS, FIRST_CHECK_DELAY_MS, useUpdater, type UpdaterValue, type UseUpdaterOptions } from "./useUpdater";

const flush = () => act(async () => await new Promise((r) => setTimeout(r, 0)));

/// A fake shell that answers at once: each check finds `offer` (or nothing), every call traced.
function fakeApi(offer: string | null = null) {
  const trace: string[] = [];
  const update: AvailableUpdate = {
    version: offer ?? "",
    download: async () => void trace.push("download"),
    install: async () => void trace.push("install"),
  };
  const api: UpdateApi = {
    check: async () => {
      trace.push("check");
      return offer === null ? null : update;
    },
    relaunch: async () => void trace.push("relaunch"),
  };
  return { api, trace };
}

function mount(options: Partial<UseUpdaterOptions> & { api: UpdateApi }) {
  const scheduler = new ManualScheduler();
  const seen: { value: UpdaterValue | null } = { value: null };
  const props: UseUpdaterOptions = { autoCheck: true, beforeInstall: async () => undefined, enabled: true, scheduler, ...options };
  function Probe(p: UseUpdaterOptions) {
    seen.value = useUpdater(p);
    return null;
  }
  const view = render(<Probe {...props} />);
  const rerender = (changes: Partial<UseUpdaterOptions>) => view.rerender(<Probe {...props} {...changes} />);
  const advance = async (ms: number) => {
    act(() => scheduler.advance(ms));
    await flush();
  };
  return { scheduler, seen, view, rerender, advance, value: () => seen.value! };
}

describe("automatic checks", () => {
  it("check 30 s after mount, then every 6 hours from the same start", async () => {
    const { api, trace } = fakeApi();
    const m = mount({ api });
    await m.advance(FIRST_CHECK_DELAY_MS - 1);
    expect(trace).toEqual([]);
    await m.advance(1);
    expect(trace).toEqual(["check"]);
    await m.advance(CHECK_INTERVAL_MS - FIRST_CHECK_DELAY_MS - 1);
    expect(trace).toEqual(["check"]);
    await m.advance(1);
    await m.advance(CHECK_INTERVAL_MS);
    expect(trace).toEqual(["check", "check", "check"]);
    // A check that finds nothing says nothing.
    expect(m.value().state).toEqual({ phase: "idle" });
  });

  it("switching autoCheckUpdates off cancels them; on again starts a new 30 s wait", async () => {
    const { api, trace } = fakeApi();
    const m = mount({ api });
    await m.advance(20_000);
    m.rerender({ autoCheck: false });
    expect(m.scheduler.pending).toBe(0);
    await m.advance(CHECK_INTERVAL_MS);
    expect(trace).toEqual([]);
    m.rerender({ autoCheck: true });
    await m.advance(FIRST_CHECK_DELAY_MS - 1);
    expect(trace).toEqual([]);
    await m.advance(1);
    expect(trace).toEqual(["check"]);
  });

  it("unmounting cancels them", async () => {
    const { api } = fakeApi();
    const m = mount({ api });
    m.view.unmount();
    expect(m.scheduler.pending).toBe(0);
  });

  it("a found update downloads at once and waits in the ready notice", async () => {
    const { api, trace } = fakeApi("1.1.0");
    const m = mount({ api });
    await m.advance(FIRST_CHECK_DELAY_MS);
    expect(trace).toEqual(["check", "download"]);
    expect(m.value().state).toEqual({ phase: "ready", version: "1.1.0", deferred: false });
    act(() => m.value().later());
    expect(m.value().state).toEqual({ phase: "ready", version: "1.1.0", deferred: true });
    // No automatic check brings it back, nor replaces the package.
    await m.advance(CHECK_INTERVAL_MS);
    expect(trace).toEqual(["check", "download"]);
    expect(m.value().state).toMatchObject({ deferred: true });
    act(() => m.value().checkNow());
    await flush();
    expect(m.value().state).toMatchObject({ deferred: false });
    expect(trace).toEqual(["check", "download"]);
  });
});

describe("manual checks", () => {
  it("say up to date until closed", async () => {
    const { api, trace } = fakeApi();
    const m = mount({ api, autoCheck: false });
    act(() => m.value().checkNow());
    await flush();
    expect(trace).toEqual(["check"]);
    expect(m.value().state).toEqual({ phase: "current" });
    act(() => m.value().dismiss());
    expect(m.value().state).toEqual({ phase: "idle" });
  });

  it("never run, nor do automatic ones, outside production builds", async () => {
    const { api, trace } = fakeApi("1.1.0");
    const m = mount({ api, enabled: false });
    expect(m.scheduler.pending).toBe(0);
    act(() => m.value().checkNow());
    await m.advance(CHECK_INTERVAL_MS * 2);
    expect(trace).toEqual([]);
    expect(m.value().state).toEqual({ phase: "idle" });
  });
});

describe("restart", () => {
  it("runs the whole close flow without destroying the window, then installs and relaunches", async () => {
    const { api, trace } = fakeApi("1.1.0");
    const closeSteps = {
      beforeClose: [async () => void trace.push("save-now")],
      flush: async () => void trace.push("flush"),
      persistPrefs: async () => void trace.push("prefs"),
    };
    const m = mount({ api, beforeInstall: async () => trace.push("stale close flow") });
    await m.advance(FIRST_CHECK_DELAY_MS);
    // The latest close flow given is the one that runs.
    m.rerender({ beforeInstall: closeFlowBeforeInstall(closeSteps) });
    trace.length = 0;
    await act(() => m.value().restart());
    expect(trace).toEqual(["save-now", "flush", "prefs", "install", "relaunch"]);
    expect(m.value().state).toEqual({ phase: "installing", version: "1.1.0" });
  });
});
