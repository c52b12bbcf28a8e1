/// Keeps the page from being reloaded by F5 or Ctrl+R: a reload would drop unsent words held in
/// memory. Cmd+R and Ctrl+Alt+R are left alone.

export function isReloadKey(event: Pick<KeyboardEvent, "key" | "ctrlKey" | "altKey">): boolean {
  if (event.key === "F5") return true;
  return event.ctrlKey && !event.altKey && (event.key === "r" || event.key === "R");
}

/// Installs the blocker in the capture phase; gives the function that removes it.
export function blockReloadKeys(target: EventTarget = window, disabled = false): () => void {
  if (disabled) return () => undefined;
  const listener = (event: Event) => {
    if (isReloadKey(event as KeyboardEvent)) event.preventDefault();
  };
  target.addEventListener("keydown", listener, { capture: true });
  return () => target.removeEventListener("keydown", listener, { capture: true });
}
