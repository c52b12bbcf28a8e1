/// Where the per-word correction dialog opens beside its line. Pure; viewport pixels.

export const CORRECTION_DIALOG_WIDTH = 300;

export type CorrectionAnchor = { lineTop: number; lineBottom: number; left: number };

export type ViewportSize = { width: number; height: number };

/// Placed by its top (below the line) or by its bottom (above it), never taller than `maxHeight`.
export type CorrectionPlacement =
  | { top: number; left: number; maxHeight: number }
  | { bottom: number; left: number; maxHeight: number };

const EDGE = 8;
const ROOM_MARGIN = 16;
/// Below the line when at least this much room is there, whatever room is above.
const ROOM_BELOW_ENOUGH = 200;
const MIN_HEIGHT = 120;
const MIN_HEIGHT_ABOVE_STATUS = 96;
const STATUS_LINE_GAP = 12;

/// Below the line when it fits or has the larger room, else above it; never under the status
/// line when its top edge is known.
export function placeCorrectionDialog(
  anchor: CorrectionAnchor,
  viewport: ViewportSize,
  statusLineTop: number | null = null,
): CorrectionPlacement {
  const below = viewport.height - anchor.lineBottom - ROOM_MARGIN;
  const above = anchor.lineTop - ROOM_MARGIN;
  const left = Math.max(EDGE, Math.min(anchor.left, viewport.width - CORRECTION_DIALOG_WIDTH - EDGE));
  if (below >= ROOM_BELOW_ENOUGH || below >= above) {
    const top = anchor.lineBottom + EDGE;
    let maxHeight = Math.max(MIN_HEIGHT, below);
    if (statusLineTop !== null) {
      maxHeight = Math.max(MIN_HEIGHT_ABOVE_STATUS, Math.min(maxHeight, statusLineTop - top - STATUS_LINE_GAP));
    }
    return { top, left, maxHeight };
  }
  return {
    bottom: Math.max(0, viewport.height - anchor.lineTop + EDGE),
    left,
    maxHeight: Math.max(MIN_HEIGHT, above),
  };
}
