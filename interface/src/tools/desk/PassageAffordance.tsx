/// The passage-note control floating beside the selection, and the selection mark in the
/// sheet's left margin.

import { useId, useLayoutEffect, useRef, type CSSProperties } from "react";
import { useOverlayOpen } from "../../screen-kit";
import { SELECTION_GAP, type AffordancePlacement } from "./affordanceGeometry";

export interface PassageAffordanceProps {
  top: number;
  bottom: number;
  left: number;
  placement: AffordancePlacement;
  label: string;
  disabledReason: string | null;
  busy?: boolean;
  /// Told the control's rendered size after a layout that may have changed it.
  onMeasure: (width: number, height: number) => void;
  onRequest: () => void;
}

/// The mark is never shorter than this, so a one-word selection still shows one.
const MARK_MIN_HEIGHT = 16;

function floatStyle(placement: AffordancePlacement, top: number, bottom: number, left: number): CSSProperties {
  switch (placement) {
    case "margin":
      return { top };
    case "above":
      return { top: top - SELECTION_GAP, left };
    case "below":
      return { top: bottom + SELECTION_GAP, left };
    case "docked":
      return { top, left };
  }
}

export function PassageAffordance(props: PassageAffordanceProps) {
  const { top, bottom, left, placement, label, disabledReason, busy = false, onMeasure, onRequest } = props;
  const covered = useOverlayOpen();
  const reasonId = useId();
  const box = useRef<HTMLDivElement>(null);
  const docked = placement === "docked";

  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const { width, height } = element.getBoundingClientRect();
    if (width > 0) onMeasure(width, height);
  }, [label, disabledReason, placement, onMeasure]);

  return (
    <>
      <span
        className="passage-mark"
        aria-hidden="true"
        hidden={covered}
        style={{ top, height: Math.max(bottom - top, MARK_MIN_HEIGHT) }}
      />
      <div
        ref={box}
        className={`passage-affordance passage-affordance--${placement}`}
        style={floatStyle(placement, top, bottom, left)}
        hidden={covered}
        aria-hidden={docked ? true : undefined}
      >
        <button
          type="button"
          className="btn btn--small passage-affordance__button"
          disabled={disabledReason !== null}
          aria-busy={busy || undefined}
          aria-describedby={disabledReason !== null ? reasonId : undefined}
          tabIndex={docked ? -1 : undefined}
          onClick={onRequest}
        >
          {busy && <span className="busy" aria-hidden="true" />}
          {label}
        </button>
        {disabledReason !== null && (
          <p id={reasonId} className="passage-affordance__reason">
            {disabledReason}
          </p>
        )}
      </div>
    </>
  );
}
