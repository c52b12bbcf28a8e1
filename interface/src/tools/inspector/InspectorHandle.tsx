/// The resize handle at the inspector's left edge. The panel sits at the window's right edge, so
/// dragging or stepping left widens it.

import { useRef, type KeyboardEvent, type PointerEvent } from "react";
import { clampInspectorWidth } from "../../desktop/prefs";

export const INSPECTOR_KEY_STEP_PX = 16;
/// The bounds `clampInspectorWidth` keeps, announced to assistive technology.
const WIDTH_MIN = 320;
const WIDTH_MAX = 480;

export interface InspectorHandleProps {
  width: number;
  onPreview: (width: number) => void;
  onCommit: (width: number) => void;
}

const widthAt = (clientX: number) => clampInspectorWidth(window.innerWidth - clientX);

export function InspectorHandle({ width, onPreview, onCommit }: InspectorHandleProps) {
  const dragging = useRef(false);

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    dragging.current = true;
    event.currentTarget.setPointerCapture?.(event.pointerId);
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (dragging.current) onPreview(widthAt(event.clientX));
  };
  const onPointerUp = (event: PointerEvent<HTMLDivElement>) => {
    if (!dragging.current) return;
    dragging.current = false;
    event.currentTarget.releasePointerCapture?.(event.pointerId);
    onCommit(widthAt(event.clientX));
  };
  const onPointerCancel = () => {
    if (!dragging.current) return;
    dragging.current = false;
    onCommit(width);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === "ArrowLeft") {
      event.preventDefault();
      onCommit(clampInspectorWidth(width + INSPECTOR_KEY_STEP_PX));
    } else if (event.key === "ArrowRight") {
      event.preventDefault();
      onCommit(clampInspectorWidth(width - INSPECTOR_KEY_STEP_PX));
    }
  };

  return (
    <div
      className="inspector-handle"
      role="separator"
      aria-orientation="vertical"
      aria-label="Inspector width"
      aria-valuenow={width}
      aria-valuemin={WIDTH_MIN}
      aria-valuemax={WIDTH_MAX}
      tabIndex={0}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={onPointerCancel}
      onKeyDown={onKeyDown}
    />
  );
}
