/// The page geometry of the writing sheet and the room it leaves the syllable gutter. Pure: reads
/// no editor, engine or page state; the desk page measures and passes everything in.

/// What a gutter cell shows: count, rhyme letter and meter; count and letter; or the count alone.
export type LaneForm = "full" | "reduced" | "minimal";

/// Measured widths of the widest possible cell in each form, in CSS pixels.
export type LaneWidths = { full: number; reduced: number; minimal: number };

export type SheetLayout = {
  /// The sheet floats as a card in the column rather than filling it edge to edge.
  lifted: boolean;
  widenBy: number;
  insetLeft: number;
  insetRight: number;
  laneEdge: number;
  laneGap: number;
  markOffset: number;
  laneWidth: number;
  form: LaneForm;
};

export type SheetLayoutInput = {
  /// The scroll column's inner width.
  column: number;
  /// The scroll column's outer width; the column's width when absent.
  frame?: number;
  /// The measured standard sheet width.
  baseSheet: number;
  /// Null while the gutter does not show.
  widths: LaneWidths | null;
};

/// Below this frame width the sheet fills the column edge to edge.
const LIFTED_MIN_FRAME = 768;
/// Below this frame width (edge to edge) the inset and the lane tighten.
const WIDE_EDGE_MIN_FRAME = 628;
/// Margin the lifted sheet keeps within the column before it may widen for the gutter.
const LIFTED_MARGIN = 48;
const LIFTED_INSET_LEFT = 48;
const LIFTED_INSET_RIGHT = 54;
const EDGE_TEXT_MAX = 562;
const EDGE_INSET_RIGHT_MIN = 18;

const WIDE_LANE = { laneEdge: 10, laneGap: 14, markOffset: 9 };
const NARROW_LANE = { laneEdge: 4, laneGap: 8, markOffset: 5 };

export function laneShowsRhyme(form: LaneForm): boolean {
  return form === "full" || form === "reduced";
}

export function laneShowsMeter(form: LaneForm): boolean {
  return form === "full";
}

function laneForm(widths: LaneWidths | null, laneWidth: number): LaneForm {
  if (widths === null) return "minimal";
  if (widths.full <= laneWidth) return "full";
  if (widths.reduced <= laneWidth) return "reduced";
  return "minimal";
}

/// The sheet's geometry for a column. A lifted sheet grows by exactly what it gives its left
/// inset, so the text column keeps its width, and only as far as the column has room beyond the
/// standard sheet and its margin.
export function computeSheetLayout(input: SheetLayoutInput): SheetLayout {
  const c = Math.floor(input.column);
  const f = Math.floor(input.frame ?? input.column);
  let placed: Omit<SheetLayout, "laneWidth" | "form">;
  if (f >= LIFTED_MIN_FRAME) {
    const room = Math.max(0, Math.floor(c - LIFTED_MARGIN - input.baseSheet));
    const want = input.widths === null ? 0 : WIDE_LANE.laneEdge + Math.ceil(input.widths.full) + WIDE_LANE.laneGap;
    const widenBy = Math.max(0, Math.min(want - LIFTED_INSET_LEFT, room));
    placed = {
      lifted: true,
      widenBy,
      insetLeft: LIFTED_INSET_LEFT + widenBy,
      insetRight: LIFTED_INSET_RIGHT,
      ...WIDE_LANE,
    };
  } else {
    const wide = f >= WIDE_EDGE_MIN_FRAME;
    const insetLeft = wide ? 48 : 36;
    const text = Math.max(0, Math.min(EDGE_TEXT_MAX, c - insetLeft - EDGE_INSET_RIGHT_MIN));
    placed = {
      lifted: false,
      widenBy: 0,
      insetLeft,
      insetRight: Math.max(EDGE_INSET_RIGHT_MIN, c - insetLeft - text),
      ...(wide ? WIDE_LANE : NARROW_LANE),
    };
  }
  const laneWidth = placed.insetLeft - placed.laneGap - placed.laneEdge;
  return { ...placed, laneWidth, form: laneForm(input.widths, laneWidth) };
}

/// Whether two layouts agree in every field, so a recomputation that changed nothing keeps the
/// old record and the page does not repaint.
export function sameSheetLayout(a: SheetLayout, b: SheetLayout): boolean {
  return (
    a.lifted === b.lifted &&
    a.widenBy === b.widenBy &&
    a.insetLeft === b.insetLeft &&
    a.insetRight === b.insetRight &&
    a.laneEdge === b.laneEdge &&
    a.laneGap === b.laneGap &&
    a.markOffset === b.markOffset &&
    a.laneWidth === b.laneWidth &&
    a.form === b.form
  );
}
