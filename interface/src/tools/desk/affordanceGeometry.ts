/// Where the passage-note control sits beside a selection. Pure: the desk page measures the
/// sheet and hands the numbers in.

export type AffordancePlacement = "margin" | "above" | "below" | "docked";

/// A box in sheet coordinates (pixels from the sheet's inner left and top edges).
export interface Box {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

/// The control's size until it has been measured once.
export const FALLBACK_WIDTH = 190;
export const FALLBACK_HEIGHT = 27;
/// The control keeps this far from the selection when placed above or below it.
export const SELECTION_GAP = 6;
/// The right margin must hold the control plus its 12 px offset and breathing room.
export const MARGIN_ROOM = 36;

const widthOf = (measured: number | null) => (measured !== null && measured > 0 ? measured : FALLBACK_WIDTH);
const heightOf = (measured: number | null) => (measured !== null && measured > 0 ? measured : FALLBACK_HEIGHT);

/// The control's left edge: at the selection's start, kept inside the sheet and clear of the
/// syllable lane.
export function affordanceLeft(desired: number, sheetWidth: number, measuredWidth: number | null, laneRight: number): number {
  return Math.max(laneRight, Math.min(desired, sheetWidth - widthOf(measuredWidth)));
}

/// Whether the control fits in the margin right of the sheet.
export function marginFits(rightMargin: number, measuredWidth: number | null): boolean {
  return rightMargin >= widthOf(measuredWidth) + MARGIN_ROOM;
}

export interface PlacementInput {
  left: number;
  selectionTop: number;
  selectionBottom: number;
  measuredWidth: number | null;
  measuredHeight: number | null;
  sheetHeight: number;
  occupied: readonly Box[];
}

// Touching edges are allowed: only an overlap on both axes counts.
const overlaps = (a: Box, b: Box) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

/// Above the selection when it fits, else below, else docked in the status line.
export function affordancePlacement(input: PlacementInput): "above" | "below" | "docked" {
  const width = widthOf(input.measuredWidth);
  const height = heightOf(input.measuredHeight);
  const fits = (top: number) => {
    const box = { left: input.left, right: input.left + width, top, bottom: top + height };
    return top >= 0 && box.bottom <= input.sheetHeight && !input.occupied.some((other) => overlaps(box, other));
  };
  if (fits(input.selectionTop - SELECTION_GAP - height)) return "above";
  if (fits(input.selectionBottom + SELECTION_GAP)) return "below";
  return "docked";
}

export interface PassageGeometryInput {
  /// The selection's start and end client rectangles.
  start: { top: number; left: number };
  end: { bottom: number };
  /// The sheet's inner edges in client coordinates, and its client size.
  sheetInner: { top: number; left: number };
  sheetWidth: number;
  sheetHeight: number;
  /// From the sheet's right edge to the right edge of the scrolling body.
  rightMargin: number;
  /// The syllable lane's right edge while the gutter shows, else 0.
  laneRight: number;
  measuredWidth: number | null;
  measuredHeight: number | null;
  occupied: readonly Box[];
}

export interface PassageGeometry {
  top: number;
  bottom: number;
  left: number;
  placement: AffordancePlacement;
}

/// The control's position and placement for a selection.
export function passageGeometry(input: PassageGeometryInput): PassageGeometry {
  const top = input.start.top - input.sheetInner.top;
  const bottom = input.end.bottom - input.sheetInner.top;
  const desired = input.start.left - input.sheetInner.left;
  const left = affordanceLeft(desired, input.sheetWidth, input.measuredWidth, input.laneRight);
  const placement = marginFits(input.rightMargin, input.measuredWidth)
    ? "margin"
    : affordancePlacement({
        left,
        selectionTop: top,
        selectionBottom: bottom,
        measuredWidth: input.measuredWidth,
        measuredHeight: input.measuredHeight,
        sheetHeight: input.sheetHeight,
        occupied: input.occupied,
      });
  return { top, bottom, left, placement };
}
