/// The sidebar's width handle: dragged with the pointer or stepped with the arrow keys.

import { useEffect, useRef, type KeyboardEvent as ReactKeyboardEvent, type PointerEvent as ReactPointerEvent } from "react";

export const SIDEBAR_MIN_WIDTH = 200;
export const SIDEBAR_MAX_WIDTH = 400;
export const SIDEBAR_DEFAULT_WIDTH = 232;
const KEY_STEP = 16;

/// A width the sidebar can take: rounded and kept within 200..400; 232 for a width that is not
/// a number.
export function clampSidebarWidth(width: number): number {
  if (typeof width !== "number" || Number.isNaN(width)) return SIDEBAR_DEFAULT_WIDTH;
  return Math.min(SIDEBAR_MAX_WIDTH, Math.max(SIDEBAR_MIN_WIDTH, Math.round(width)));
}

export interface SidebarHandleProps {
  readonly width: number;
  /// The width while a drag lasts.
  readonly onPreview: (width: number) => void;
  /// The width to keep.
  readonly onCommit: (width: number) => void;
}

export function SidebarHandle({ width, onPreview, onCommit }: SidebarHandleProps) {
  const drag = useRef<{ last: number } | null>(null);
  const commit = useRef(onCommit);
  commit.current = onCommit;

  useEffect(() => {
    // A cancelled pointer may never reach the handle (the window lost it), so the window hears it.
    const onCancel = () => {
      const ending = drag.current;
      if (ending === null) return;
      drag.current = null;
      commit.current(ending.last);
    };
    window.addEventListener("pointercancel", onCancel);
    return () => window.removeEventListener("pointercancel", onCancel);
  }, []);

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    event.currentTarget.setPointerCapture?.(event.pointerId);
    drag.current = { last: clampSidebarWidth(width) };
  };
  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (drag.current === null) return;
    const next = clampSidebarWidth(event.clientX);
    drag.current.last = next;
    onPreview(next);
  };
  const onPointerUp = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (drag.current === null) return;
    drag.current = null;
    event.currentTarget.releasePointerCapture?.(event.pointerId);
    onCommit(clampSidebarWidth(event.clientX));
  };
  const onKeyDown = (event: ReactKeyboardEvent<HTMLDivElement>) => {
    const step = event.key === "ArrowLeft" ? -KEY_STEP : event.key === "ArrowRight" ? KEY_STEP : 0;
    if (step === 0) return;
    event.preventDefault();
    onCommit(clampSidebarWidth(width + step));
  };

  return (
    <div
      className="sidebar-handle"
      role="separator"
      aria-orientation="vertical"
      aria-label="Sidebar width"
      aria-valuemin={SIDEBAR_MIN_WIDTH}
      aria-valuemax={SIDEBAR_MAX_WIDTH}
      aria-valuenow={clampSidebarWidth(width)}
      tabIndex={0}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onKeyDown={onKeyDown}
    />
  );
}
