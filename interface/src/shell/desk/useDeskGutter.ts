/// The desk page's syllable gutter: whether it shows, the sheet's geometry around it, its
/// measured cells, the rhyme tints and the per-word correction line.

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties, type RefObject } from "react";
import type { EditorView } from "prosemirror-view";

import type { DocumentKind } from "../../contract";
import {
  applyRhymeTint,
  caretLineIndex,
  computeSheetLayout,
  createTintDispatcher,
  docLines,
  gutterCells,
  gutterVisible,
  placeCells,
  rhymeTintSpans,
  sameCells,
  sameSheetLayout,
  type CorrectionAnchor,
  type CraftAnalysisState,
  type GutterCell,
  type LaneWidths,
  type MeasuredTops,
  type SheetLayout,
} from "../../editor";
import type { CapabilityState } from "../../session/accountState";
import type { ScreenWordsStore } from "./screenWords";

export type DeskGutterInputs = {
  kind: DocumentKind;
  editor: EditorView | null;
  /// The words on screen: each change of them measures the gutter again.
  screen: ScreenWordsStore;
  editableForTools: boolean;
  locked: boolean;
  gutterOn: boolean;
  rhymeColours: boolean;
  craftCapability: CapabilityState;
  craft: CraftAnalysisState;
  sheet: RefObject<HTMLDivElement | null>;
};

export type DeskGutterState = {
  shows: boolean;
  lifted: boolean;
  layout: SheetLayout;
  cells: GutterCell[];
  /// Index of the `DocLine` holding the caret, or null.
  caretLine: number | null;
  correction: { line: number; anchor: CorrectionAnchor } | null;
  sheetStyle: CSSProperties;
  columnRef: RefObject<HTMLDivElement | null>;
  measureRef: RefObject<HTMLDivElement | null>;
  onSelectionChange: () => void;
  onLaneMeasure: (widths: LaneWidths) => void;
  openCorrection: (line: number) => void;
  /// Opens the correction of the caret's line when that line has a cell.
  openCaretCorrection: () => void;
  closeCorrection: () => void;
};

/// The standard sheet width before the first measure.
const STANDARD_SHEET = 666;

/// The screen box of a document position; null where the view cannot measure (not laid out).
function coordsOf(editor: EditorView, pos: number): { top: number; bottom: number } | null {
  try {
    return editor.coordsAtPos(pos);
  } catch {
    // The view throws for a position it has no layout for; such a line has no place to show.
    return null;
  }
}

function innerBox(element: HTMLElement | null): { top: number; left: number } {
  if (element === null) return { top: 0, left: 0 };
  const rect = element.getBoundingClientRect();
  return { top: rect.top + element.clientTop, left: rect.left + element.clientLeft };
}

function horizontalPadding(element: HTMLElement): number {
  const style = getComputedStyle(element);
  return (parseFloat(style.paddingLeft) || 0) + (parseFloat(style.paddingRight) || 0);
}

export function useDeskGutter(inputs: DeskGutterInputs): DeskGutterState {
  const { editor, craft, sheet, screen } = inputs;
  const analysis = craft.analysis;
  const shows = gutterVisible({
    gutterOn: inputs.gutterOn,
    kind: inputs.kind,
    readOnly: !inputs.editableForTools,
    capability: inputs.craftCapability,
    overCap: craft.overCap,
    unsupportedKind: craft.refusal === "unsupported_kind",
    hasAnalysis: analysis !== null,
  });

  const columnRef = useRef<HTMLDivElement>(null);
  const measureRef = useRef<HTMLDivElement>(null);
  const [laneWidths, setLaneWidths] = useState<LaneWidths | null>(null);
  const [layout, setLayout] = useState<SheetLayout>(() =>
    computeSheetLayout({ column: typeof window === "undefined" ? 1_100 : window.innerWidth, baseSheet: STANDARD_SHEET, widths: null }),
  );
  const [cells, setCells] = useState<GutterCell[]>([]);
  const [caretLine, setCaretLine] = useState<number | null>(null);
  const [correctionLine, setCorrectionLine] = useState<number | null>(null);
  const [anchor, setAnchor] = useState<CorrectionAnchor | null>(null);

  const widths = shows ? laneWidths : null;
  const relayout = useCallback(() => {
    const column = columnRef.current;
    const measure = measureRef.current;
    if (column === null || measure === null) return;
    const next = computeSheetLayout({
      column: column.clientWidth - horizontalPadding(column),
      frame: column.offsetWidth,
      baseSheet: measure.getBoundingClientRect().width || STANDARD_SHEET,
      widths,
    });
    setLayout((current) => (sameSheetLayout(current, next) ? current : next));
  }, [widths]);

  useLayoutEffect(relayout, [relayout, shows, editor]);

  const editorRef = useRef(editor);
  editorRef.current = editor;
  const [tints] = useState(() => createTintDispatcher((spans) => applyRhymeTint(editorRef.current, spans)));

  // What the last measure found, so a keystroke measures only the lines it may have moved.
  const measuredRef = useRef<MeasuredTops | null>(null);
  // Where the editor stood on the sheet at that measure: a banner or a longer title above it
  // moves every line, though no line of the poem changed.
  const editorTopRef = useRef<number | null>(null);
  /// Places the cells; `afresh` measures every line, as a new width, new fonts or a new editor
  /// need.
  const recompute = useCallback(
    (afresh: boolean) => {
      if (!shows || editor === null || analysis === null) {
        measuredRef.current = null;
        editorTopRef.current = null;
        setCells((current) => (current.length === 0 ? current : []));
        tints.update([]);
        return;
      }
      const doc = editor.state.doc;
      const lines = docLines(doc);
      const sheetTop = innerBox(sheet.current).top;
      const editorTop = editor.dom.getBoundingClientRect().top - sheetTop;
      const moved = editorTopRef.current !== editorTop;
      editorTopRef.current = editorTop;
      const placed = placeCells(doc, lines.length, gutterCells(lines, analysis.lines), afresh || moved ? null : measuredRef.current, (pos) => {
        const box = coordsOf(editor, pos);
        return box === null ? null : box.top - sheetTop;
      });
      measuredRef.current = placed.measured;
      setCells((current) => (sameCells(current, placed.cells) ? current : placed.cells));
      tints.update(rhymeTintSpans({ gutterShows: shows, rhymeColours: inputs.rhymeColours, form: layout.form, cells: placed.cells, lines }));
    },
    [shows, editor, analysis, sheet, tints, inputs.rhymeColours, layout.form],
  );

  // A new analysis of the same sheet moves no line: only the lines it newly matches are
  // measured. The lane showing, another editor or another lane form measure every line.
  const sheetFor = useRef<readonly unknown[] | null>(null);
  useEffect(() => {
    const now = [shows, editor, layout.form];
    const before = sheetFor.current;
    sheetFor.current = now;
    recompute(before === null || now.some((input, i) => input !== before[i]));
  }, [recompute, shows, editor, layout.form]);

  const anchorFor = useCallback(
    (line: number): CorrectionAnchor | null => {
      if (editor === null) return null;
      const docLine = docLines(editor.state.doc)[line - 1];
      const box = docLine === undefined ? null : coordsOf(editor, docLine.pos);
      if (box === null) return null;
      return { lineTop: box.top, lineBottom: box.bottom, left: innerBox(sheet.current).left + layout.laneEdge };
    },
    [editor, sheet, layout.laneEdge],
  );

  // Window resizes, sheet and column width changes and new fonts move every line measured; a
  // column scroll moves the correction's anchor on screen but no line on the sheet; a banner
  // coming or going, or the sheet changing height, may have moved the editor down the sheet,
  // which the measure finds out from the editor's place. A change of
  // the words is measured in the frame that draws it, once for all the keys of that frame: a
  // measure inside the key laid the sheet out there, and the page, changing on after it, had the
  // frame lay it out again.
  const latest = useRef({ relayout, recompute, anchorFor, correctionLine });
  latest.current = { relayout, recompute, anchorFor, correctionLine };
  useEffect(() => {
    let frame: number | null = null;
    let afresh = false;
    const remeasure = (everyLine: boolean) => {
      afresh ||= everyLine;
      if (frame !== null) return;
      frame = requestAnimationFrame(() => {
        frame = null;
        latest.current.recompute(afresh);
        afresh = false;
        const line = latest.current.correctionLine;
        if (line !== null) setAnchor(latest.current.anchorFor(line));
      });
    };
    const resized = () => {
      latest.current.relayout();
      remeasure(true);
    };
    const changed = () => remeasure(false);
    const newFonts = () => remeasure(true);
    window.addEventListener("resize", resized);
    const column = columnRef.current;
    column?.addEventListener("scroll", changed, { passive: true });
    const unsubscribe = screen.subscribe(changed);
    const fonts = document.fonts as FontFaceSet | undefined;
    fonts?.addEventListener("loadingdone", newFonts);
    // The sheet grows taller with each line written, and the change that grew it measures the
    // lines it moved; only a new width moves every line. Any other change of height is looked at
    // in case something above the editor grew.
    const widths = new WeakMap<Element, number>();
    const observer =
      typeof ResizeObserver === "undefined"
        ? null
        : new ResizeObserver((entries) => {
            let widthChanged = false;
            for (const { target, contentRect } of entries) {
              widthChanged ||= widths.get(target) !== contentRect.width;
              widths.set(target, contentRect.width);
            }
            if (widthChanged) resized();
            else changed();
          });
    if (observer && column) observer.observe(column);
    if (observer && sheet.current) observer.observe(sheet.current);
    // A banner shown on an edge-to-edge sheet, which fills the column's height, does not change
    // the sheet's size; it is one of the sheet's own children coming or going.
    const children = typeof MutationObserver === "undefined" ? null : new MutationObserver(changed);
    if (children && sheet.current) children.observe(sheet.current, { childList: true });
    return () => {
      children?.disconnect();
      window.removeEventListener("resize", resized);
      column?.removeEventListener("scroll", changed);
      unsubscribe();
      fonts?.removeEventListener("loadingdone", newFonts);
      observer?.disconnect();
      if (frame !== null) cancelAnimationFrame(frame);
    };
  }, [sheet, screen]);

  const onSelectionChange = useCallback(() => {
    const view = editorRef.current;
    if (view === null || inputs.locked) {
      setCaretLine(null);
      return;
    }
    setCaretLine(caretLineIndex(view.state.doc, view.state.selection.from));
  }, [inputs.locked]);

  const openCorrection = useCallback(
    (line: number) => {
      setCorrectionLine(line);
      setAnchor(anchorFor(line));
    },
    [anchorFor],
  );
  const openCaretCorrection = useCallback(() => {
    if (caretLine === null) return;
    const line = caretLine + 1;
    if (cells.some((cell) => cell.line === line)) openCorrection(line);
  }, [caretLine, cells, openCorrection]);
  const closeCorrection = useCallback(() => setCorrectionLine(null), []);

  const lineHasCell = correctionLine !== null && cells.some((cell) => cell.line === correctionLine);
  useEffect(() => {
    if (correctionLine !== null && !lineHasCell && !craft.analysing) setCorrectionLine(null);
  }, [correctionLine, lineHasCell, craft.analysing]);

  const sheetStyle = useMemo(
    () =>
      ({
        "--lane-widen": `${layout.widenBy}px`,
        "--sheet-inset-l": `${layout.insetLeft}px`,
        "--sheet-inset-r": `${layout.insetRight}px`,
        "--mark-offset": `${layout.markOffset}px`,
      }) as CSSProperties,
    [layout],
  );

  return {
    shows,
    lifted: layout.lifted,
    layout,
    cells,
    caretLine,
    correction: lineHasCell && anchor !== null ? { line: correctionLine, anchor } : null,
    sheetStyle,
    columnRef,
    measureRef,
    onSelectionChange,
    onLaneMeasure: setLaneWidths,
    openCorrection,
    openCaretCorrection,
    closeCorrection,
  };
}
