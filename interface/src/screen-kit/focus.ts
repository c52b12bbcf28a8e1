/// Focus handling shared by the dialogs: what can take focus, where focus goes back, and the
/// Tab cycle that keeps focus inside.

import { useEffect, useState } from "react";

// `:disabled` rather than the attribute, so controls inside a disabled fieldset count as disabled.
const FOCUSABLE = [
  "button:not(:disabled)",
  "a[href]",
  "input:not(:disabled)",
  "select:not(:disabled)",
  "textarea:not(:disabled)",
  '[tabindex]:not([tabindex="-1"])',
].join(",");

/// A radio group is one Tab stop, its checked radio when it has one: the other radios are not
/// places Tab can reach, so they cannot be the ends of the cycle.
function isTabStop(element: HTMLElement, container: HTMLElement): boolean {
  if (!(element instanceof HTMLInputElement) || element.type !== "radio" || element.checked) return true;
  const group = Array.from(container.querySelectorAll<HTMLInputElement>('input[type="radio"]')).filter(
    (radio) => radio.name === element.name,
  );
  return element.name === "" || !group.some((radio) => radio.checked);
}

/// The elements inside the container that Tab can reach, in document order.
export function focusableIn(container: HTMLElement): HTMLElement[] {
  return Array.from(container.querySelectorAll<HTMLElement>(FOCUSABLE)).filter((element) => isTabStop(element, container));
}

/// Keeps Tab and Shift+Tab cycling through `targets`; true when the key was handled.
export function cycleTab(event: KeyboardEvent, targets: readonly HTMLElement[]): boolean {
  if (event.key !== "Tab") return false;
  const first = targets[0];
  const last = targets[targets.length - 1];
  if (first === undefined || last === undefined) {
    event.preventDefault();
    return true;
  }
  // From outside the targets (the container itself, or outside it) Tab enters at the first and
  // Shift+Tab at the last, so focus never slips out of the dialog.
  const at = targets.indexOf(document.activeElement as HTMLElement);
  if (event.shiftKey && at <= 0) {
    event.preventDefault();
    last.focus();
    return true;
  }
  if (!event.shiftKey && (at < 0 || at === targets.length - 1)) {
    event.preventDefault();
    first.focus();
    return true;
  }
  return false;
}

/// Remembers the element focused when the view first renders (before anything inside it can take
/// focus) and gives focus back to it on unmount, when it is still in the document.
export function useFocusReturn(): void {
  const [before] = useState(() => document.activeElement);
  useEffect(
    () => () => {
      if (before instanceof HTMLElement && before.isConnected) before.focus();
    },
    [before],
  );
}
