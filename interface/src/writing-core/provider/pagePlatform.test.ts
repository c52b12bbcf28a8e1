// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { pagePlatform } from "./pagePlatform";

describe("pagePlatform", () => {
  it("reads the web view's online flag", () => {
    expect(pagePlatform(window).onlineFlag()).toBe(navigator.onLine);
  });

  it.each(["online", "offline", "focus"] as const)("hears the page's %s event until told to stop", (type) => {
    const platform = pagePlatform(window);
    const subscribe = { online: platform.onOnline, offline: platform.onOffline, focus: platform.onFocus }[type];
    let heard = 0;
    const stop = subscribe(() => {
      heard += 1;
    });
    window.dispatchEvent(new Event(type));
    stop();
    window.dispatchEvent(new Event(type));
    expect(heard).toBe(1);
  });
});
