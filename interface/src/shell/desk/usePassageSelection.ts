/// The passage the writer has selected on the desk, with where its passage-note control goes.

import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import type { ResolvedPos } from "prosemirror-model";
import type { EditorView } from "prosemirror-view";

import { docBlockTexts, docToJson, selectionLines, type PassageSelection, type SelectionEnd } from "../../editor";
import { occupiedBoxes, passageGeometry, sheetInnerOrigin, type PassageGeometry } from "../../tools/desk";

export type PlacedPassage = PassageSelection & PassageGeometry;

export type PassageSelectionInputs = {
  editor: EditorView | null;
  locked: boolean;
  sheet: RefObject<HTMLDivElement | null>;
  column: RefObject<HTMLDivElement | null>;
  /// The gutter lane's right edge while it shows, else 0.
  laneRight: number;
};

export type PassageSelectionState = {
  passage: PlacedPassage | null;
  /// Re-reads the selection: on every editor update, selection change and blur.
  track: () => void;
  /// The control's rendered size.
  onMeasure: (width: number, height: number) => void;
};

function endOf($pos: ResolvedPos): SelectionEnd {
  return { block: $pos.index(0), offset: $pos.depth >= 1 ? $pos.pos - $pos.start(1) : 0 };
}

function place(
  editor: EditorView,
  sheet: HTMLElement,
  column: HTMLElement | null,
  laneRight: number,
  measured: { width: number; height: number } | null,
): PlacedPassage | null {
  const { selection, doc } = editor.state;
  if (selection.empty) return null;
  const lines = selectionLines(docBlockTexts(docToJson(doc)), endOf(selection.$from), endOf(selection.$to));
  if (lines.text.trim() === "") return null;
  let start: { top: number; left: number };
  let end: { bottom: number };
  try {
    start = editor.coordsAtPos(selection.from);
    end = editor.coordsAtPos(selection.to);
  } catch {
    // A selection the view cannot measure (not laid out yet) has nowhere to put the control.
    return null;
  }
  const sheetBox = sheet.getBoundingClientRect();
  const geometry = passageGeometry({
    start,
    end,
    sheetInner: sheetInnerOrigin(sheet),
    sheetWidth: sheet.clientWidth,
    sheetHeight: sheet.clientHeight,
    rightMargin: column === null ? 0 : column.getBoundingClientRect().right - sheetBox.right,
    laneRight,
    measuredWidth: measured?.width ?? null,
    measuredHeight: measured?.height ?? null,
    occupied: occupiedBoxes(sheet),
  });
  return { ...lines, ...geometry };
}

export function usePassageSelection(inputs: PassageSelectionInputs): PassageSelectionState {
  const [passage, setPassage] = useState<PlacedPassage | null>(null);
  const measured = useRef<{ width: number; height: number } | null>(null);
  const latest = useRef(inputs);
  latest.current = inputs;

  const track = useCallback(() => {
    const { editor, locked, sheet, column, laneRight } = latest.current;
    const sheetElement = sheet.current;
    if (editor === null || locked || sheetElement === null) {
      setPassage(null);
      return;
    }
    setPassage(place(editor, sheetElement, column.current, laneRight, measured.current));
  }, []);

  const onMeasure = useCallback(
    (width: number, height: number) => {
      const last = measured.current;
      if (last !== null && last.width === width && last.height === height) return;
      measured.current = { width, height };
      track();
    },
    [track],
  );

  useEffect(track, [track, inputs.editor, inputs.locked, inputs.laneRight]);

  useEffect(() => {
    let frame: number | null = null;
    const schedule = () => {
      if (frame !== null) return;
      frame = requestAnimationFrame(() => {
        frame = null;
        track();
      });
    };
    window.addEventListener("resize", schedule);
    const column = inputs.column.current;
    column?.addEventListener("scroll", schedule, { passive: true });
    return () => {
      window.removeEventListener("resize", schedule);
      column?.removeEventListener("scroll", schedule);
      if (frame !== null) cancelAnimationFrame(frame);
    };
  }, [track, inputs.column]);

  return { passage, track, onMeasure };
}
