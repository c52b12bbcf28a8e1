/// How the status line makes room: the items it hides at each shed level, and the layout pass
/// that settles the level, the dock's place and the two-row layout. Pure: the view measures and
/// hands the figures in.

export type ShedItem = "form" | "syllables" | "length" | "words" | "save";
export type ShedLevel = 0 | 1 | 2 | 3 | 4;

export const LAST_SHED_LEVEL: ShedLevel = 4;
/// Below this content width the docked passage control crowds the counts out, so it moves down.
export const DOCK_MIN_CONTENT_WIDTH = 480;
/// Sub-pixel rounding makes a line that fits measure up to a pixel wide.
export const OVERFLOW_TOLERANCE_PX = 1;

const SHED_ORDER: readonly (readonly ShedItem[])[] = [[], ["form"], ["syllables", "length"], ["words"], ["save"]];

/// The items hidden at `level`: each level hides its own and every lower level's.
export function hiddenAt(level: ShedLevel): ReadonlySet<ShedItem> {
  return new Set(SHED_ORDER.slice(0, level + 1).flat());
}

export interface LineLayout {
  readonly level: ShedLevel;
  readonly dockInChipRow: boolean;
  readonly twoLine: boolean;
}

export const INITIAL_LAYOUT: LineLayout = { level: 0, dockInChipRow: false, twoLine: false };

export interface LineMeasure {
  /// How far the content reaches beyond the line's box, in px.
  readonly overflowPx: number;
  /// The box less its side padding, in px.
  readonly contentWidth: number;
  readonly warning: boolean;
  readonly hasDock: boolean;
}

export interface LayoutStep {
  readonly layout: LineLayout;
  /// The dock moves to the chip row: focus inside it should come back to it afterwards.
  readonly dockMoved: boolean;
}

/// One layout pass: the next layout, or null when the line is settled.
export function layoutPass(layout: LineLayout, measure: LineMeasure): LayoutStep | null {
  const overflows = measure.overflowPx > OVERFLOW_TOLERANCE_PX;
  if (measure.hasDock && !layout.dockInChipRow) {
    const cramped = measure.contentWidth < DOCK_MIN_CONTENT_WIDTH;
    const stillTooWide = !measure.warning && layout.level === LAST_SHED_LEVEL && overflows;
    if (cramped || stillTooWide) {
      return { layout: { level: 0, dockInChipRow: true, twoLine: false }, dockMoved: true };
    }
  }
  if (layout.level < LAST_SHED_LEVEL) {
    return overflows ? { layout: { ...layout, level: (layout.level + 1) as ShedLevel }, dockMoved: false } : null;
  }
  if (measure.warning && overflows && !layout.twoLine) {
    return { layout: { ...layout, twoLine: true }, dockMoved: false };
  }
  return null;
}

/// What starts the layout over.
export type LayoutReset = "width" | "fonts" | "dock" | "warning-gone";

/// The layout after a reset. A new width or new fonts bring the dock back inline to be measured
/// again; a warning going away only frees the room it took.
export function resetLayout(layout: LineLayout, reset: LayoutReset): LineLayout {
  if (reset === "warning-gone") return { ...layout, level: 0, twoLine: false };
  return INITIAL_LAYOUT;
}
