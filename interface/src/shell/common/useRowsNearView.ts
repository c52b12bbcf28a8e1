/// How many rows of a long scrolling list to render: enough to fill the view and a view more,
/// then more as the writer scrolls toward the end or moves the focus into the last rows. Every
/// rendered row costs the page something on each frame it draws, even out of sight, so a
/// library of a thousand drafts kept whole in the sidebar made each key press in the open
/// draft slower; rows far below the view are left out until they are wanted.

import { useEffect, useLayoutEffect, useState, type RefObject } from "react";

/// Rows added at a time.
export const ROWS_PER_STEP = 100;
/// A row's height until one is measured, in CSS pixels.
const ROW_HEIGHT_GUESS = 48;
/// How near the end (in rows) focus may come before more rows are rendered.
const FOCUS_MARGIN_ROWS = 20;

export interface RowsNearView {
  readonly shown: number;
  /// The height, in CSS pixels, that stands in for the rows not rendered, so the scroll bar
  /// tells how long the list is.
  readonly restHeight: number;
}

/// `scroller` is the element that scrolls the list; `rest` the element standing in for the rows
/// not rendered, placed right after the last rendered row (rendered while `shown < total`). Focus
/// coming into one of the last rendered rows of the list renders more, so a writer moving
/// through the rows with the keyboard never runs out of them.
export function useRowsNearView(
  total: number,
  scroller: RefObject<HTMLElement | null>,
  rest: RefObject<HTMLElement | null>,
  step: number = ROWS_PER_STEP,
): RowsNearView {
  const [count, setCount] = useState(step);
  const [rowHeight, setRowHeight] = useState(ROW_HEIGHT_GUESS);
  const shown = Math.min(count, total);
  useLayoutEffect(() => {
    const list = rest.current?.parentElement;
    if (!rest.current || !list || shown === 0) return;
    const measured = (rest.current.getBoundingClientRect().top - list.getBoundingClientRect().top) / shown;
    if (measured > 0 && Math.abs(measured - rowHeight) >= 1) setRowHeight(measured);
  }, [shown, rest, rowHeight]);

  useEffect(() => {
    if (shown >= total) return;
    const target = rest.current;
    if (typeof IntersectionObserver === "undefined" || target === null) {
      // Without a way to tell what is in view, the whole list is rendered.
      setCount(total);
      return;
    }
    // A new observer for each count: it reports at once whether the rest is still near the
    // view, so the list keeps growing until the view and a view below it are filled.
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) setCount((current) => Math.max(current, shown + step));
      },
      { root: scroller.current, rootMargin: "0px 0px 100% 0px" },
    );
    observer.observe(target);
    return () => observer.disconnect();
  }, [shown, total, step, scroller, rest]);

  useEffect(() => {
    const list = rest.current?.parentElement;
    if (shown >= total || !list) return;
    const onFocusIn = (event: FocusEvent) => {
      const rows = Array.from(list.children);
      const row = rows.find((child) => child.contains(event.target as Node));
      if (row !== undefined && rows.indexOf(row) >= shown - FOCUS_MARGIN_ROWS) {
        setCount((current) => Math.max(current, shown + step));
      }
    };
    list.addEventListener("focusin", onFocusIn);
    return () => list.removeEventListener("focusin", onFocusIn);
  }, [shown, total, step, rest]);

  return { shown, restHeight: Math.round((total - shown) * rowHeight) };
}
