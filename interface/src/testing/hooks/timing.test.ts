// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The page's clock, the animation frames and the messages, each run by the test in the order the
// web view runs them.
let now = 0;
let frameCallbacks: FrameRequestCallback[] = [];
let messages: Array<() => void> = [];

function runFrame(at: number): void {
  const callbacks = frameCallbacks;
  frameCallbacks = [];
  for (const callback of callbacks) callback(at);
}

function runMessages(): void {
  const pending = messages;
  messages = [];
  for (const message of pending) message();
}

function pressKey(timeStamp: number): void {
  const event = new KeyboardEvent("keydown", { key: "a" });
  Object.defineProperty(event, "timeStamp", { value: timeStamp });
  window.dispatchEvent(event);
}

async function watch() {
  vi.resetModules();
  const timing = await import("./timing");
  timing.startFrameWatch();
  return timing.hooks;
}

describe("key press → frame", () => {
  beforeEach(() => {
    now = 0;
    frameCallbacks = [];
    messages = [];
    vi.spyOn(performance, "now").mockImplementation(() => now);
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frameCallbacks.push(callback));
    vi.stubGlobal(
      "MessageChannel",
      class {
        port1: { onmessage: (() => void) | null } = { onmessage: null };
        port2 = { postMessage: () => messages.push(() => this.port1.onmessage?.()) };
      },
    );
    vi.spyOn(window, "setInterval").mockImplementation(() => 0 as unknown as ReturnType<typeof setInterval>);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it("runs from the key's time stamp to the end of the next frame's rendering, not to the frame's start", async () => {
    const hooks = await watch();
    now = 100;
    pressKey(100);
    // The frame's time stamp is taken when the frame starts, which can be before the key it
    // answers was handled; its style, layout and paint run after its callbacks.
    now = 112;
    runFrame(98);
    now = 131;
    runMessages();
    expect(hooks.takeKeyToFrame()).toEqual([31]);
  });

  it("starts a key no later than the page handles it", async () => {
    const hooks = await watch();
    now = 50;
    pressKey(57);
    now = 60;
    runFrame(60);
    now = 70;
    runMessages();
    expect(hooks.takeKeyToFrame()).toEqual([20]);
  });

  it("counts each key once, against the first frame drawn after it", async () => {
    const hooks = await watch();
    now = 5;
    pressKey(5);
    now = 9;
    pressKey(9);
    now = 16;
    runFrame(16);
    now = 20;
    pressKey(20);
    now = 24;
    runMessages();
    now = 33;
    runFrame(33);
    now = 40;
    runMessages();
    expect(hooks.takeKeyToFrame()).toEqual([19, 15, 20]);
    expect(hooks.takeKeyToFrame()).toEqual([]);
  });
});
