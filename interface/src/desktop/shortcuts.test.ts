import { describe, expect, it } from "vitest";

import { CommandBus } from "./commandBus";
import type { CommandId } from "./commandIds";
import { isReloadKey } from "./reloadKeys";
import { handleShortcut, matchShortcut, type KeyPress } from "./shortcuts";

function press(key: string, mods: Partial<KeyPress> = {}): KeyPress {
  const code = /^[a-z]$/.test(key) ? `Key${key.toUpperCase()}` : /^[0-9]$/.test(key) ? `Digit${key}` : key;
  return { key, code, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, defaultPrevented: false, ...mods };
}

describe("matchShortcut", () => {
  // Ctrl (other systems) and Cmd (macOS) both count on every system.
  it.each<[string, KeyPress, CommandId | null]>([
    ["Ctrl+S", press("s", { ctrlKey: true }), "save-now"],
    ["Cmd+S", press("s", { metaKey: true }), "save-now"],
    ["Ctrl+N", press("n", { ctrlKey: true }), "new"],
    ["Cmd+Shift+N is the book, not new", press("N", { metaKey: true, shiftKey: true }), "new-project"],
    ["Ctrl+Shift+H", press("H", { ctrlKey: true, shiftKey: true }), "versions"],
    ["Ctrl+H without Shift", press("h", { ctrlKey: true }), null],
    ["Ctrl+backslash", press("\\", { ctrlKey: true }), "toggle-sidebar"],
    ["Ctrl+1", press("1", { ctrlKey: true }), "inspector-workshop"],
    ["Ctrl+6", press("6", { ctrlKey: true }), "inspector-share"],
    ["Ctrl+Shift+F", press("F", { ctrlKey: true, shiftKey: true }), "passage-note"],
    ["Cmd+Alt+N matches no entry", press("ñ", { metaKey: true, altKey: true, code: "KeyN" }), null],
    ["S alone", press("s"), null],
    ["already handled by the editor", press("s", { ctrlKey: true, defaultPrevented: true }), null],
  ])("%s", (_name, keyPress, expected) => {
    expect(matchShortcut(keyPress)).toBe(expected);
  });
});

describe("handleShortcut", () => {
  const event = (p: KeyPress) => {
    let prevented = false;
    return {
      ...p,
      preventDefault: () => (prevented = true),
      get prevented() {
        return prevented;
      },
    };
  };

  it("runs the command exactly once and prevents the default", () => {
    const bus = new CommandBus();
    let runs = 0;
    bus.register({ "save-now": () => void runs++ });
    const e = event(press("s", { ctrlKey: true }));
    expect(handleShortcut(bus, e as unknown as KeyboardEvent)).toBe(true);
    expect(runs).toBe(1);
    expect(e.prevented).toBe(true);
  });

  it("leaves the key alone when the bus has no handler", () => {
    const e = event(press("F", { ctrlKey: true, shiftKey: true }));
    expect(handleShortcut(new CommandBus(), e as unknown as KeyboardEvent)).toBe(false);
    expect(e.prevented).toBe(false);
  });
});

describe("isReloadKey", () => {
  it.each([
    ["F5", { key: "F5", ctrlKey: false, altKey: false }, true],
    ["Ctrl+F5", { key: "F5", ctrlKey: true, altKey: false }, true],
    ["Ctrl+R", { key: "r", ctrlKey: true, altKey: false }, true],
    ["Ctrl+Shift+R", { key: "R", ctrlKey: true, altKey: false }, true],
    ["Ctrl+Alt+R", { key: "r", ctrlKey: true, altKey: true }, false],
    ["R alone", { key: "r", ctrlKey: false, altKey: false }, false],
  ])("%s", (_name, e, blocked) => {
    expect(isReloadKey(e)).toBe(blocked);
  });
});
