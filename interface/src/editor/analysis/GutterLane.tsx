/// The syllable gutter beside a poem: one cell per matched line with its count and, where the lane
/// has room, its rhyme letter and meter. A cell opens the per-word correction of its line.

import { memo, useCallback, useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";

import { abbreviateMeter } from "../../contract";
import type { GutterCell } from "./docLines";
import { probeContent } from "./laneProbe";
import { rhymeFamily } from "./rhymeTints";
import { laneShowsMeter, laneShowsRhyme, type LaneForm, type LaneWidths } from "./sheetLayout";
import { gutterCellLabel } from "./syllableSentences";

export type GutterLaneProps = {
  cells: readonly GutterCell[];
  form: LaneForm;
  /// The lane's left edge inside the sheet (`laneEdge`).
  edge: number;
  /// The lane's width (`laneWidth`).
  width: number;
  /// The caret's line number when that line has a cell, else null.
  focusLine: number | null;
  onOpen: (line: number) => void;
  onMeasure: (widths: LaneWidths) => void;
  /// Hands focus back to the editor.
  onLeave: () => void;
};

/// The narrow lane of the tightest sheet.
const NARROW_EDGE = 4;

function widthOf(element: HTMLElement | null): number {
  return element ? element.getBoundingClientRect().width : 0;
}

function differs(a: LaneWidths | null, b: LaneWidths): boolean {
  return a === null || a.full !== b.full || a.reduced !== b.reduced || a.minimal !== b.minimal;
}

/// Drawn again only when its properties change: the desk page renders for each commit of the
/// writer's words, while the cells of a long poem stay as they were.
export const GutterLane = memo(function GutterLane({ cells, form, edge, width, focusLine, onOpen, onMeasure, onLeave }: GutterLaneProps) {
  const [moved, setMoved] = useState<number | null>(null);
  const buttons = useRef(new Map<number, HTMLButtonElement>());
  const fullProbe = useRef<HTMLSpanElement>(null);
  const reducedProbe = useRef<HTMLSpanElement>(null);
  const minimalProbe = useRef<HTMLSpanElement>(null);
  const reported = useRef<LaneWidths | null>(null);
  const onMeasureRef = useRef(onMeasure);
  onMeasureRef.current = onMeasure;

  const probe = probeContent(cells);
  const hasCell = (line: number | null) => line !== null && cells.some((cell) => cell.line === line);
  const tabLine = hasCell(moved) ? moved : hasCell(focusLine) ? focusLine : (cells[0]?.line ?? null);

  const measure = useCallback(() => {
    const widths = {
      full: widthOf(fullProbe.current),
      reduced: widthOf(reducedProbe.current),
      minimal: widthOf(minimalProbe.current),
    };
    // A zero width means the lane is not laid out (hidden, or fonts not in); reporting it would
    // collapse the layout for nothing.
    if (widths.full === 0 || !differs(reported.current, widths)) return;
    reported.current = widths;
    onMeasureRef.current(widths);
  }, []);

  useLayoutEffect(measure, [measure, probe.count, probe.letter, probe.meter]);

  useEffect(() => {
    let live = true;
    window.addEventListener("resize", measure);
    void document.fonts?.ready.then(() => {
      if (live) measure();
    });
    return () => {
      live = false;
      window.removeEventListener("resize", measure);
    };
  }, [measure]);

  function moveTo(index: number) {
    const target = cells[index];
    if (!target) return;
    setMoved(target.line);
    buttons.current.get(target.line)?.focus();
  }

  function onKeyDown(event: KeyboardEvent<HTMLButtonElement>, index: number) {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      moveTo(event.key === "ArrowDown" ? index + 1 : index - 1);
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      setMoved(null);
      onLeave();
    }
  }

  const showRhyme = laneShowsRhyme(form);
  const showMeter = laneShowsMeter(form);

  return (
    <ol className={edge === NARROW_EDGE ? "lane lane--narrow" : "lane"} aria-label="Gutter" style={{ left: edge, width }}>
      {cells.map((cell, index) => {
        const { syllables, meterHint, rhymeLetter } = cell.analysis;
        const family = showRhyme ? rhymeFamily(rhymeLetter) : null;
        const meter = showMeter && meterHint ? abbreviateMeter(meterHint) : null;
        return (
          <li key={cell.line} className="lane__cell" style={{ top: cell.top }}>
            <button
              type="button"
              className="lane__count"
              tabIndex={cell.line === tabLine ? 0 : -1}
              aria-label={gutterCellLabel({ line: cell.line, syllables, meterHint, rhymeLetter, form })}
              ref={(element) => {
                if (element) buttons.current.set(cell.line, element);
                else buttons.current.delete(cell.line);
              }}
              onClick={() => {
                setMoved(cell.line);
                onOpen(cell.line);
              }}
              onKeyDown={(event) => onKeyDown(event, index)}
            >
              {syllables}
            </button>
            {family !== null && (
              <span className={`lane__letter lane__letter--${family}`} aria-hidden="true">
                {rhymeLetter}
              </span>
            )}
            {meter !== null && (
              <span className="lane__meter" aria-hidden="true">
                {meter}
              </span>
            )}
          </li>
        );
      })}
      <li className="lane__probe" aria-hidden="true">
        <span ref={fullProbe} className="lane__parts">
          <span className="lane__count">{probe.count}</span>
          {probe.letter !== null && <span className="lane__letter">{probe.letter}</span>}
          {probe.meter !== null && <span className="lane__meter">{probe.meter}</span>}
        </span>
        <span ref={reducedProbe} className="lane__parts">
          <span className="lane__count">{probe.count}</span>
          {probe.letter !== null && <span className="lane__letter">{probe.letter}</span>}
        </span>
        <span ref={minimalProbe} className="lane__parts">
          <span className="lane__count">{probe.count}</span>
        </span>
      </li>
    </ol>
  );
});
