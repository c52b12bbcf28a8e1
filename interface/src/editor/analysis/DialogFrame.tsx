/// A small modal dialog frame: rendered at the end of the body, it takes focus on open, gives it
/// back on close, keeps Tab inside, and closes on Escape or a press outside it. It has the same
/// properties as the shell's shared dialog frame, so either can carry the correction dialog.

import { useEffect, useRef, type ComponentType, type CSSProperties, type ReactNode } from "react";
import { createPortal } from "react-dom";

export type DialogFrameProps = {
  label: string;
  className?: string;
  style?: CSSProperties;
  onClose: () => void;
  children?: ReactNode;
};

/// The frame a dialog's content is drawn in.
export type DialogFrameComponent = ComponentType<DialogFrameProps>;

const FOCUSABLE =
  'button:not([disabled]), a[href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

function focusables(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE));
}

export function DialogFrame({ label, className = "dialog", style, onClose, children }: DialogFrameProps) {
  const ref = useRef<HTMLDivElement>(null);
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;

  useEffect(() => {
    const dialog = ref.current;
    if (!dialog) return;
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    (focusables(dialog)[0] ?? dialog).focus();

    function onKey(event: KeyboardEvent) {
      if (!dialog) return;
      if (event.key === "Escape") {
        // The desk has Escape handling of its own; the dialog's Escape must end here.
        event.preventDefault();
        event.stopPropagation();
        onCloseRef.current();
        return;
      }
      if (event.key !== "Tab") return;
      const items = focusables(dialog);
      const first = items[0];
      const last = items[items.length - 1];
      const active = document.activeElement;
      if (!first || !last) {
        event.preventDefault();
      } else if (event.shiftKey && (active === first || !dialog.contains(active))) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && active === last) {
        event.preventDefault();
        first.focus();
      }
    }
    function onPress(event: MouseEvent) {
      if (dialog && event.target instanceof Node && !dialog.contains(event.target)) onCloseRef.current();
    }
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("mousedown", onPress, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("mousedown", onPress, true);
      if (before?.isConnected) before.focus();
    };
  }, []);

  return createPortal(
    <div ref={ref} className={className} role="dialog" aria-modal="true" aria-label={label} style={style} tabIndex={-1}>
      {children}
    </div>,
    document.body,
  );
}
