/// The one dialog frame every dialog is built on: drawn at the end of the body, labelled, modal,
/// holding focus while open and giving it back when closed.

import { useEffect, useRef, type CSSProperties, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { cycleTab, focusableIn, useFocusReturn } from "./focus";
import { useOverlayLayer } from "./overlayLayers";

export interface ModalProps {
  /// The dialog's accessible name.
  readonly label: string;
  readonly style?: CSSProperties;
  readonly className?: string;
  /// Dim the window behind the dialog.
  readonly scrim?: boolean;
  /// Escape, or a press outside the dialog.
  readonly onClose: () => void;
  readonly children?: ReactNode;
}

/// A modal dialog frame; mount it to open, unmount it to close.
export function Modal({ label, style, className = "dialog", scrim = false, onClose, children }: ModalProps) {
  const dialog = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;
  const isTop = useOverlayLayer();
  useFocusReturn();

  useEffect(() => {
    const box = dialog.current;
    if (box === null) return;
    (focusableIn(box)[0] ?? box).focus();
  }, []);

  useEffect(() => {
    // Capture phase: the dialog answers before any page handler sees the key or the press.
    const onKey = (event: KeyboardEvent) => {
      const box = dialog.current;
      if (box === null || !isTop()) return;
      if (event.key === "Escape") {
        event.preventDefault();
        event.stopPropagation();
        close.current();
        return;
      }
      cycleTab(event, focusableIn(box));
    };
    const onPress = (event: MouseEvent) => {
      const box = dialog.current;
      if (box === null || !isTop()) return;
      if (event.target instanceof Node && box.contains(event.target)) return;
      close.current();
    };
    window.addEventListener("keydown", onKey, true);
    document.addEventListener("mousedown", onPress, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      document.removeEventListener("mousedown", onPress, true);
    };
  }, [isTop]);

  return createPortal(
    <>
      {scrim ? <div className="scrim" aria-hidden="true" /> : null}
      <div ref={dialog} className={className} role="dialog" aria-modal="true" aria-label={label} style={style} tabIndex={-1}>
        {children}
      </div>
    </>,
    document.body,
  );
}
