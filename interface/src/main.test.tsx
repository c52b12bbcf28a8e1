// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// The entry mounts the whole interface, which reads the build's environment at start.
beforeEach(() => {
  vi.stubEnv("VITE_LUMENO_APP_ENV", "development");
});

afterEach(() => {
  vi.unstubAllEnvs();
  document.body.innerHTML = "";
  delete document.documentElement.dataset.ready;
  window.history.replaceState(null, "", window.location.pathname);
  vi.resetModules();
});

// Importing the entry loads the whole interface, which takes a while on a busy machine.
describe("the interface's entry", { timeout: 30_000 }, () => {
  it("stops with the root error when the document has no #root", async () => {
    document.body.innerHTML = '<div id="app"></div>';
    await expect(import("./main")).rejects.toThrow(new Error("index.html is missing #root"));
    expect(document.documentElement.dataset.ready).toBeUndefined();
  });

  it("mounts into #root and marks the document ready", async () => {
    document.body.innerHTML = '<div id="root"></div>';
    await act(async () => {
      await import("./main");
    });
    expect(document.documentElement.dataset.ready).toBe("true");
    // The sign-in screen's script loads once the session is known to be signed out.
    await vi.waitFor(() => expect(document.getElementById("root")!.textContent).toContain("Lumeno"));
  });

  it("keeps the route in the address's fragment, the document staying where it is", async () => {
    document.body.innerHTML = '<div id="root"></div>';
    const path = window.location.pathname;
    await act(async () => {
      await import("./main");
    });
    // Outside the host no keychain answers, so the session ends signed out at the sign-in route.
    await vi.waitFor(() => expect(window.location.hash).toBe("#/sign-in"));
    expect(window.location.pathname).toBe(path);
    expect(document.querySelector("[data-session]")?.getAttribute("data-session")).toBe("signed-out");
  });

  it("keeps F5 and Ctrl+R from reloading the page, before anything else runs", async () => {
    document.body.innerHTML = '<div id="app"></div>';
    const added = vi.spyOn(window, "addEventListener");
    await expect(import("./main")).rejects.toThrow("index.html is missing #root");
    const blocker = added.mock.calls.find(([type, , options]) => type === "keydown" && (options as AddEventListenerOptions)?.capture);
    expect(blocker).toBeDefined();
    const listener = blocker![1] as (event: Event) => void;
    const cancelled = (init: KeyboardEventInit) => {
      const event = new KeyboardEvent("keydown", { ...init, cancelable: true });
      listener(event);
      return event.defaultPrevented;
    };
    expect([cancelled({ key: "F5" }), cancelled({ key: "r", ctrlKey: true }), cancelled({ key: "a", ctrlKey: true })]).toEqual([true, true, false]);
  });
});
