/// The strip at the foot of every route page: the open draft's save state, the shell's sentence,
/// warnings and the page's counts. It sheds items one level at a time until it fits, moves a
/// docked passage control under itself when the line is too narrow for it, and as a last resort
/// takes two rows rather than lose a warning.

import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactElement } from "react";
import { SyncChip, useOverlayOpen } from "..";
import { useToday } from "../useToday";
import type { ShellSentence } from "../shellContext";
import { holdsFocus, measureLine, nothingFocused, shellBox, STATUS_LINE_HEIGHT_VAR } from "./lineMeasure";
import { hiddenAt, INITIAL_LAYOUT, layoutPass, resetLayout, type LineLayout } from "./shedLevels";
import { statusItems, type StatusItems, type StatusItemsInput } from "./statusItems";

export interface StatusLineProps extends StatusItemsInput {
  /// The passage-note control while it is docked on the line.
  readonly dock?: ReactElement | null;
  readonly sentence?: ShellSentence | null;
}

/// What the line's width follows, as lengths of text: the line is set in a monospace face, so an
/// item whose text keeps its length keeps its width, and a keystroke that changes a count but not
/// its number of digits needs no measure. Null with a dock, whose width the line cannot read
/// from its properties: then every render measures.
function lineShape(items: StatusItems, sentence: ShellSentence | null, hasDock: boolean): string | null {
  if (hasDock) return null;
  const lengths = Object.values(items).map((item) => (typeof item === "string" ? item.length : String(item)));
  const said = sentence === null ? "" : `${sentence.tone}:${sentence.spokenOnly === true}:${sentence.whole === true}:${sentence.text.length}`;
  return `${lengths.join(",")}|${said}|${items.chip ?? ""}`;
}

/// The status line of a route page; every property is optional (a bare line shows only the
/// shell's sentence).
export function StatusLine(props: StatusLineProps) {
  const { dock = null, sentence = null } = props;
  const today = useToday();
  const items = statusItems(props, today);
  const overlayOpen = useOverlayOpen();
  const [layout, setLayout] = useState<LineLayout>(INITIAL_LAYOUT);
  const layoutRef = useRef(layout);
  layoutRef.current = layout;
  const lineRef = useRef<HTMLDivElement>(null);
  const chipRowRef = useRef<HTMLDivElement>(null);
  const dockRef = useRef<HTMLElement | null>(null);
  const focusReturn = useRef(false);
  const hasDock = dock !== null;
  // A warning, or a sentence the writer must read whole, is never cut: the line hides its
  // counts for it, then takes two rows.
  const needsRoom = items.warning || (sentence?.whole === true && sentence.spokenOnly !== true);
  const seen = useRef({ hasDock, needsRoom });
  // The layout and the line's shape last measured: a render that changes neither has nothing
  // new to fit, and reading the line's layout then would only force the page to lay out.
  const measured = useRef<{ layout: LineLayout; shape: string | null } | null>(null);
  const shape = lineShape(items, sentence, hasDock);

  // A new width or new fonts measure everything afresh, so a dock moved down comes back to be
  // measured; focus that was in it follows it.
  const startOver = useCallback(() => {
    if (layoutRef.current.dockInChipRow && holdsFocus(dockRef.current)) focusReturn.current = true;
    // A fresh record even when nothing moves: the new width must be measured by a new pass.
    setLayout({ ...INITIAL_LAYOUT });
  }, []);

  const publishHeight = useCallback(() => {
    const line = lineRef.current;
    if (line === null) return;
    const height = line.offsetHeight + (chipRowRef.current?.offsetHeight ?? 0);
    shellBox(line).style.setProperty(STATUS_LINE_HEIGHT_VAR, `${height}px`);
  }, []);

  useLayoutEffect(() => {
    const line = lineRef.current;
    if (line === null) return;
    const before = seen.current;
    seen.current = { hasDock, needsRoom };
    if (before.hasDock !== hasDock) {
      setLayout({ ...INITIAL_LAYOUT });
      return;
    }
    if (before.needsRoom && !needsRoom) {
      setLayout((current) => resetLayout(current, "warning-gone"));
      return;
    }
    if (focusReturn.current) {
      const button = dockRef.current?.querySelector("button") ?? null;
      if (!nothingFocused(line.ownerDocument)) focusReturn.current = false;
      else if (button !== null) {
        button.focus({ preventScroll: true });
        focusReturn.current = false;
      }
    }
    const last = measured.current;
    if (last !== null && last.layout === layout && last.shape !== null && last.shape === shape) return;
    measured.current = { layout, shape };
    const step = layoutPass(layout, { ...measureLine(line), warning: needsRoom, hasDock });
    if (step === null) return;
    if (step.dockMoved && holdsFocus(dockRef.current)) focusReturn.current = true;
    setLayout(step.layout);
  });

  useEffect(() => {
    const line = lineRef.current;
    if (line === null || typeof ResizeObserver === "undefined") return;
    let width: number | null = null;
    const observer = new ResizeObserver((entries) => {
      for (const entry of entries) {
        if (entry.target !== line) continue;
        const next = entry.contentRect.width;
        if (width !== null && next !== width) startOver();
        width = next;
      }
      publishHeight();
    });
    observer.observe(line);
    return () => observer.disconnect();
  }, [publishHeight, startOver]);

  const chipRowShown = hasDock && layout.dockInChipRow && !overlayOpen;
  const twoRows = layout.twoLine && needsRoom;
  // The line's own height changes only with its rows, and the chip row's with its showing; the
  // observers above follow any other change of size.
  useLayoutEffect(publishHeight, [publishHeight, twoRows, chipRowShown]);
  useEffect(() => {
    const row = chipRowRef.current;
    if (row === null || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(publishHeight);
    observer.observe(row);
    return () => observer.disconnect();
  }, [chipRowShown, publishHeight]);

  useEffect(() => {
    const fonts = document.fonts as FontFaceSet | undefined;
    if (fonts === undefined || fonts.status === "loaded") return;
    let live = true;
    void fonts.ready.then(() => {
      if (live) startOver();
    });
    return () => {
      live = false;
    };
  }, [startOver]);

  // A layout cleanup runs before the next page's line publishes its own height; a passive one
  // would run after it and wipe it.
  useLayoutEffect(() => {
    const line = lineRef.current;
    if (line === null) return;
    const box = shellBox(line);
    return () => {
      box.style.removeProperty(STATUS_LINE_HEIGHT_VAR);
    };
  }, []);

  const hidden = hiddenAt(layout.level);
  const showDockInline = hasDock && !layout.dockInChipRow && !overlayOpen;
  const alert = sentence?.tone === "alert";
  const lineClass = [
    "status-line",
    layout.level === 4 ? "status-line--tight" : "",
    twoRows ? "status-line--two-line" : "",
  ]
    .filter(Boolean)
    .join(" ");
  const saidClass = [
    "status-line__said",
    alert ? "status-line__said--alert" : "",
    sentence?.spokenOnly ? "visually-hidden" : "",
    sentence?.whole ? "status-line__said--whole" : "",
  ]
    .filter(Boolean)
    .join(" ");

  return (
    <>
      <div ref={lineRef} className={lineClass} data-shed-level={layout.level}>
        {items.chip !== null && <SyncChip state={items.chip} />}
        {items.save !== null && !hidden.has("save") && (
          <span className="status-line__save" title={items.save}>
            {items.save}
          </span>
        )}
        {!twoRows && <span className="status-line__spacer" />}
        {showDockInline && (
          <span ref={dockRef} className="status-line__dock">
            {dock}
          </span>
        )}
        <span className={saidClass} title={sentence?.spokenOnly ? undefined : sentence?.text}>
          <span role="status">{sentence !== null && !alert ? sentence.text : ""}</span>
          <span role="alert">{alert ? sentence.text : ""}</span>
        </span>
        {items.limit !== null && <span className="status-line__item status-line__item--warning">{items.limit}</span>}
        {items.queue !== null && <span className="status-line__item">{items.queue}</span>}
        {items.pieces !== null && <span className="status-line__item">{items.pieces}</span>}
        {items.form !== null && !hidden.has("form") && <span className="status-line__item">{items.form}</span>}
        {items.syllables !== null && !hidden.has("syllables") && (
          <span className="status-line__item">{items.syllables}</span>
        )}
        {items.words !== null && !hidden.has("words") && <span className="status-line__item">{items.words}</span>}
        {items.length !== null && !hidden.has("length") && <span className="status-line__item">{items.length}</span>}
        {items.edited !== null && <span className="status-line__item">{items.edited}</span>}
      </div>
      {chipRowShown && (
        <div ref={chipRowRef} className="status-line__chips">
          <span ref={dockRef} className="status-line__dock">
            {dock}
          </span>
        </div>
      )}
    </>
  );
}
