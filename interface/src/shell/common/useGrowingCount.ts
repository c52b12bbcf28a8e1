/// How many rows of a long list to render now: the first rows at once, then more at each
/// animation frame until the whole list is there. A library of thousands of drafts mounts over
/// many short frames instead of one task that would hold the window for a second or more.

import { useEffect, useState } from "react";

/// Rows added per frame; a few milliseconds of rendering each.
export const ROWS_PER_FRAME = 100;

export function useGrowingCount(total: number, step: number = ROWS_PER_FRAME): number {
  const [count, setCount] = useState(() => Math.min(total, step));
  const shown = Math.min(count, total);
  useEffect(() => {
    if (shown >= total) return;
    const frame = requestAnimationFrame(() => setCount(shown + step));
    return () => cancelAnimationFrame(frame);
  }, [shown, total, step]);
  return shown;
}
