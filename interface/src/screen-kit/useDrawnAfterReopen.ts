/// Whether a region drawn beside the desk (the sidebar's rows) may be drawn yet. While the shell
/// is about to take the writer to the last open draft it is not; once the shell has, it waits
/// for the desk's first frame and then a turn more, so the editor shows before the rows are
/// drawn. A shell that reopens nothing draws it at once.

import { useEffect, useState } from "react";

export function useDrawnAfterReopen(reopening: boolean): boolean {
  const [held, setHeld] = useState(reopening);
  useEffect(() => {
    if (reopening || !held) return;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setHeld(false), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      if (timer !== null) clearTimeout(timer);
    };
  }, [reopening, held]);
  return !held;
}
