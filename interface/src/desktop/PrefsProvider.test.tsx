// @vitest-environment jsdom
import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";

import { DEFAULT_PREFS, type Prefs } from "./prefs";
import { PrefsProvider, type PrefsContextValue } from "./PrefsProvider";
import type { KeyValueFile, OpenKeyValueFile } from "./prefsStorage";
import { ManualScheduler } from "./testing/manualScheduler";
import { usePrefs } from "./usePrefs";

/// An in-memory preferences file whose first read can be held back.
function memoryFile(initial: unknown) {
  const saves: unknown[] = [];
  let stored: unknown = initial;
  let releaseRead: () => void = () => undefined;
  let gate: Promise<void> = Promise.resolve();
  const file: KeyValueFile = {
    get: async () => {
      await gate;
      return stored;
    },
    set: async (_key, value) => {
      stored = JSON.parse(JSON.stringify(value));
    },
    save: async () => {
      saves.push(stored);
    },
  };
  const open: OpenKeyValueFile = async () => file;
  return {
    open,
    saves,
    holdRead() {
      gate = new Promise((r) => (releaseRead = r));
    },
    releaseRead: () => releaseRead(),
  };
}

function mount(open: OpenKeyValueFile, scheduler: ManualScheduler) {
  const seen: { value: PrefsContextValue | null } = { value: null };
  function Probe() {
    seen.value = usePrefs();
    return null;
  }
  const view = render(
    <PrefsProvider openStore={open} window={null} scheduler={scheduler}>
      <Probe />
    </PrefsProvider>,
  );
  return { seen, view };
}

const flushPromises = () => act(async () => await new Promise((r) => setTimeout(r, 0)));

afterEach(() => document.documentElement.removeAttribute("data-desk-theme"));

describe("PrefsProvider", () => {
  it("reads the file, then is ready", async () => {
    const file = memoryFile({ theme: "dark", sidebarWidth: 300 });
    const { seen } = mount(file.open, new ManualScheduler());
    expect(seen.value!.ready).toBe(false);
    await flushPromises();
    expect(seen.value!.ready).toBe(true);
    expect(seen.value!.prefs).toEqual<Prefs>({ ...DEFAULT_PREFS, theme: "dark", sidebarWidth: 300 });
    expect(document.documentElement.getAttribute("data-desk-theme")).toBe("dark");
  });

  it("saves once, 250 ms after the last of ten quick changes", async () => {
    const file = memoryFile({});
    const scheduler = new ManualScheduler();
    const { seen } = mount(file.open, scheduler);
    await flushPromises();
    for (let i = 0; i < 10; i++) {
      if (i > 0) scheduler.advance(20);
      act(() => seen.value!.setPrefs({ sidebarWidth: 200 + i }));
    }
    scheduler.advance(249);
    await flushPromises();
    expect(file.saves).toEqual([]);
    scheduler.advance(1);
    await flushPromises();
    expect(file.saves).toEqual([{ ...DEFAULT_PREFS, sidebarWidth: 209 }]);
  });

  it("a change made before the first read survives it, and its save waits for the read", async () => {
    const file = memoryFile({ theme: "sepia", gutterOn: false });
    file.holdRead();
    const scheduler = new ManualScheduler();
    const { seen } = mount(file.open, scheduler);
    act(() => seen.value!.setPrefs({ sidebarCollapsed: true }));
    scheduler.advance(250);
    await flushPromises();
    expect(file.saves).toEqual([]);
    file.releaseRead();
    await flushPromises();
    const expected = { ...DEFAULT_PREFS, theme: "sepia", gutterOn: false, sidebarCollapsed: true };
    expect(seen.value!.prefs).toEqual(expected);
    expect(file.saves).toEqual([expected]);
  });

  it("flush saves at once and only when something is unsaved", async () => {
    const file = memoryFile({ legacyKey: 1 });
    const scheduler = new ManualScheduler();
    const { seen } = mount(file.open, scheduler);
    await flushPromises();
    await act(() => seen.value!.flush());
    expect(file.saves).toEqual([]);
    act(() => seen.value!.setPrefs({ inspectorOpen: true }));
    await act(() => seen.value!.flush());
    expect(file.saves).toEqual([{ ...DEFAULT_PREFS, inspectorOpen: true }]);
    expect(scheduler.pending).toBe(0);
  });

  it("unmounting cancels a pending save without writing", async () => {
    const file = memoryFile({});
    const scheduler = new ManualScheduler();
    const { seen, view } = mount(file.open, scheduler);
    await flushPromises();
    act(() => seen.value!.setPrefs({ theme: "dark" }));
    view.unmount();
    scheduler.advance(1000);
    await flushPromises();
    expect(file.saves).toEqual([]);
  });

  it("a failed read leaves the defaults and still becomes ready", async () => {
    const open: OpenKeyValueFile = async () => {
      throw new Error("store_io");
    };
    const { seen } = mount(open, new ManualScheduler());
    await flushPromises();
    expect(seen.value!.ready).toBe(true);
    expect(seen.value!.prefs).toEqual(DEFAULT_PREFS);
    expect(document.documentElement.getAttribute("data-desk-theme")).toBe("light");
  });

  it("usePrefs outside the provider fails with its sentence", () => {
    function Lonely() {
      usePrefs();
      return null;
    }
    expect(() => render(<Lonely />)).toThrow("usePrefs must be used inside <PrefsProvider>");
  });
});
