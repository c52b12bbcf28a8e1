/// How many rows of a long scrolling list to render: enough to fill the view and a view more,
/// then more as the writer scrolls toward the end or moves the focus into the last rows. Every
/// rendered row costs the page something on each frame it draws, even out of sight, so a
/// library of a thousand drafts kept whole in the sidebar made each key press in the open
/// draft slower; rows far below the view are left out until they are wanted.
///
/// The rows left out still keep their place for the keyboard and the current mark: the stand-in
/// for them holds a focus stop, so Shift+Tab from below the list reaches the list's last row
/// (not the last one rendered) and Tab past the rendered rows the next one; and the current
/// row, when the list has one, is rendered and scrolled into view however far down it is.

import { useCallback, useEffect, useLayoutEffect, useRef, useState, type FocusEvent as ReactFocusEvent, type RefObject } from "react";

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
  /// For the focus stop inside the stand-in (see RowsRest.tsx): focus arriving there renders
  /// the rows it stands for and moves on to the row the keyboard was going to.
  readonly onRestFocus: (event: ReactFocusEvent<HTMLElement>) => void;
}

/// Where focus goes once the rows are rendered: the first or the last focusable element of a row.
interface FocusWanted {
  readonly list: Element;
  readonly row: number;
  readonly edge: "first" | "last";
}

const FOCUSABLE = "button, [href], input, select, textarea, [tabindex]:not([tabindex='-1'])";

/// The rendered rows of `list`: its last `shown` children before the stand-in (a list may hold
/// other items before them, as the set-aside books before the set-aside drafts).
function renderedRows(list: Element, shown: number): Element[] {
  const children = Array.from(list.children).filter((child) => child.getAttribute("data-rows-rest") === null);
  return children.slice(Math.max(0, children.length - shown));
}

/// `scroller` is the element that scrolls the list; `rest` the element standing in for the rows
/// not rendered, placed right after the last rendered row (rendered while `shown < total`). Focus
/// coming into one of the last rendered rows of the list renders more, so a writer moving
/// through the rows with the keyboard never runs out of them.
/// `current` is the index of the list's current row (the open draft's), or null.
export function useRowsNearView(
  total: number,
  scroller: RefObject<HTMLElement | null>,
  rest: RefObject<HTMLElement | null>,
  step: number = ROWS_PER_STEP,
  current: number | null = null,
): RowsNearView {
  const [count, setCount] = useState(step);
  const [rowHeight, setRowHeight] = useState(ROW_HEIGHT_GUESS);
  // The current row is rendered with the rest of its step below it, so the view around it fills.
  const wanted = current === null || current < count ? count : Math.ceil((current + 1) / step) * step;
  if (wanted !== count) setCount(wanted);
  const shown = Math.min(wanted, total);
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
      const rows = renderedRows(list, shown);
      const row = rows.find((child) => child.contains(event.target as Node));
      if (row !== undefined && rows.indexOf(row) >= shown - FOCUS_MARGIN_ROWS) {
        setCount((current) => Math.max(current, shown + step));
      }
    };
    list.addEventListener("focusin", onFocusIn);
    return () => list.removeEventListener("focusin", onFocusIn);
  }, [shown, total, step, rest]);

  // The list element, kept from the last render that had a stand-in: once every row is
  // rendered the stand-in is gone, and the current row is still found in the list.
  const listRef = useRef<Element | null>(null);
  useLayoutEffect(() => {
    const list = rest.current?.parentElement;
    if (list) listRef.current = list;
  });

  const focusWanted = useRef<FocusWanted | null>(null);
  const onRestFocus = useCallback(
    (event: ReactFocusEvent<HTMLElement>) => {
      const list = rest.current?.parentElement;
      if (!list) return;
      // From a row above: on to the next row. From below the list (Shift+Tab): its last row.
      const from = event.relatedTarget;
      const forward = from instanceof Node && list.contains(from);
      focusWanted.current = forward ? { list, row: shown, edge: "first" } : { list, row: total - 1, edge: "last" };
      setCount((c) => Math.max(c, forward ? shown + step : total));
    },
    [rest, shown, total, step],
  );
  useLayoutEffect(() => {
    const want = focusWanted.current;
    if (want === null || want.row >= shown) return;
    focusWanted.current = null;
    const row = renderedRows(want.list, shown)[want.row];
    const stops = row === undefined ? [] : Array.from(row.querySelectorAll<HTMLElement>(FOCUSABLE));
    (want.edge === "first" ? stops[0] : stops.at(-1))?.focus();
  }, [shown]);

  // A row that becomes current is brought into view once; the writer's own scrolling is left
  // alone afterwards.
  const scrolledTo = useRef<number | null>(null);
  useLayoutEffect(() => {
    if (current === null || current >= shown) {
      if (current === null) scrolledTo.current = null;
      return;
    }
    if (scrolledTo.current === current) return;
    scrolledTo.current = current;
    const list = rest.current?.parentElement ?? listRef.current;
    if (list) renderedRows(list, shown)[current]?.scrollIntoView?.({ block: "nearest" });
  }, [current, shown, rest]);

  return { shown, restHeight: Math.round((total - shown) * rowHeight), onRestFocus };
}
