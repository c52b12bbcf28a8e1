/// The in-window keyboard shortcuts: a fixed table matched in order, every entry needing Cmd or
/// Ctrl. Either modifier counts on every system.

import { useEffect } from "react";

import type { CommandBus } from "./commandBus";
import type { CommandId } from "./commandIds";

export interface ShortcutEntry {
  key: string;
  shift?: boolean;
  alt?: boolean;
  command: CommandId;
}

export const ShortcutTable: readonly ShortcutEntry[] = [
  { key: "n", command: "new" },
  { key: "s", command: "save-now" },
  { key: "k", command: "quick-open" },
  { key: "\\", command: "toggle-sidebar" },
  { key: "h", shift: true, command: "versions" },
  { key: "0", command: "inspector" },
  { key: "1", command: "inspector-workshop" },
  { key: "2", command: "inspector-reports" },
  { key: "3", command: "inspector-craft" },
  { key: "4", command: "inspector-scaffold" },
  { key: "5", command: "inspector-revisions" },
  { key: "6", command: "inspector-share" },
  { key: "f", shift: true, command: "passage-note" },
  { key: "n", shift: true, command: "new-project" },
];

export interface KeyPress {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  defaultPrevented: boolean;
}

/// With Alt held the key's text is whatever the layout makes of Alt, so the physical key decides.
function keyOf(press: KeyPress): string {
  if (!press.altKey) return press.key.toLowerCase();
  const letter = /^Key([A-Za-z])$/.exec(press.code);
  if (letter) return letter[1]!.toLowerCase();
  const digit = /^Digit([0-9])$/.exec(press.code);
  if (digit) return digit[1]!;
  return press.code.toLowerCase();
}

/// The command a key press names, or null when it is not a shortcut at all.
export function matchShortcut(press: KeyPress): CommandId | null {
  if (press.defaultPrevented) return null;
  if (!press.ctrlKey && !press.metaKey) return null;
  const key = keyOf(press);
  const entry = ShortcutTable.find(
    (e) => e.key === key && (e.shift ?? false) === press.shiftKey && (e.alt ?? false) === press.altKey,
  );
  return entry ? entry.command : null;
}

/// Runs a shortcut's command on the bus when the bus has a handler for it; otherwise the key
/// press is left alone for whoever else wants it. Returns whether it was taken.
export function handleShortcut(bus: CommandBus, event: KeyboardEvent): boolean {
  const command = matchShortcut(event);
  if (command === null || !bus.has(command)) return false;
  event.preventDefault();
  bus.run(command);
  return true;
}

/// While mounted, runs the table's commands for key presses that reach the window.
export function useShortcuts(bus: CommandBus, target: Window = window): void {
  useEffect(() => {
    const listener = (event: KeyboardEvent) => void handleShortcut(bus, event);
    target.addEventListener("keydown", listener);
    return () => target.removeEventListener("keydown", listener);
  }, [bus, target]);
}
