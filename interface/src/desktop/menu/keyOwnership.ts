/// One owner per key. A key the page already handles (its shortcut table, or the editor's own
/// keymap) stays the page's: the native menu only shows it. The host runs only the keys nobody
/// in the page handles, ahead of the page, so no key press ever runs its command twice.

import { matchShortcut } from "../shortcuts";

/// The editor's keymap toggles these marks where the caret is; the host taking them would act
/// on the editor even while another field has focus.
const EDITOR_KEYS: readonly string[] = ["CmdOrCtrl+B", "CmdOrCtrl+I"];

const COMMAND_MODIFIERS = new Set(["cmdorctrl", "commandorcontrol", "cmd", "command", "ctrl", "control"]);

/// Whether the page handles `accelerator` (in the notation "CmdOrCtrl+Shift+N") itself.
export function pageOwnsKey(accelerator: string): boolean {
  if (EDITOR_KEYS.includes(accelerator)) return true;
  const parts = accelerator.split("+");
  const key = parts.pop() ?? "";
  const modifiers = new Set(parts.map((p) => p.toLowerCase()).filter((p) => p !== ""));
  const command = [...modifiers].some((m) => COMMAND_MODIFIERS.has(m));
  return (
    matchShortcut({
      key: key.toLowerCase(),
      code: "",
      ctrlKey: command,
      metaKey: false,
      shiftKey: modifiers.has("shift"),
      altKey: modifiers.has("alt") || modifiers.has("option"),
      defaultPrevented: false,
    }) !== null
  );
}
