/// The stack of open dialogs, overlays and context menus. Only the top one answers keys, so a
/// menu opened over a dialog takes Escape first; and while any is open, floating controls that
/// would sit on top of them (the passage control, the status line's chip row) hide.

import { useCallback, useEffect, useRef, useSyncExternalStore } from "react";

const stack: symbol[] = [];
const listeners = new Set<() => void>();

function announce(): void {
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function anyOpen(): boolean {
  return stack.length > 0;
}

/// Puts the calling view on the stack while it is mounted; returns whether it is the top layer.
export function useOverlayLayer(): () => boolean {
  const layer = useRef(Symbol("overlay"));
  useEffect(() => {
    const own = layer.current;
    stack.push(own);
    announce();
    return () => {
      const at = stack.lastIndexOf(own);
      if (at >= 0) stack.splice(at, 1);
      announce();
    };
  }, []);
  return useCallback(() => stack[stack.length - 1] === layer.current, []);
}

/// True while a dialog, an overlay or a context menu is open.
export function useOverlayOpen(): boolean {
  return useSyncExternalStore(subscribe, anyOpen, anyOpen);
}
