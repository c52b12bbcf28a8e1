/// The confirmation every destructive step asks for: an alert dialog over the window that holds
/// focus on its buttons until the writer answers.

import { useEffect, useId, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { cycleTab, useFocusReturn } from "./focus";
import { useOverlayLayer } from "./overlayLayers";

export interface ConfirmDialogProps {
  readonly open: boolean;
  readonly title: string;
  readonly confirmLabel: string;
  readonly cancelLabel: string;
  /// The confirmed step is running: the dialog cannot be dismissed and confirm is disabled.
  readonly busy?: boolean;
  readonly onConfirm: () => void;
  readonly onCancel: () => void;
  /// The body, which describes the dialog.
  readonly children?: ReactNode;
}

/// Nothing while closed; the confirmation while open.
export function ConfirmDialog(props: ConfirmDialogProps) {
  return props.open ? <OpenConfirmDialog {...props} /> : null;
}

function OpenConfirmDialog({ title, confirmLabel, cancelLabel, busy = false, onConfirm, onCancel, children }: ConfirmDialogProps) {
  const dialog = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const bodyId = useId();
  const cancel = useRef({ busy, onCancel });
  cancel.current = { busy, onCancel };
  const isTop = useOverlayLayer();
  useFocusReturn();

  useEffect(() => dialog.current?.focus(), []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const box = dialog.current;
      if (box === null || !isTop()) return;
      if (event.key === "Escape") {
        event.preventDefault();
        event.stopPropagation();
        if (!cancel.current.busy) cancel.current.onCancel();
        return;
      }
      const buttons = Array.from(box.querySelectorAll<HTMLButtonElement>("button")).filter((button) => !button.disabled);
      cycleTab(event, buttons);
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [isTop]);

  return createPortal(
    <div
      className="confirm-overlay"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && !busy) onCancel();
      }}
    >
      <div
        ref={dialog}
        className="confirm-dialog"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={bodyId}
        tabIndex={-1}
      >
        <h2 id={titleId} className="confirm-dialog__title">
          {title}
        </h2>
        <div id={bodyId} className="confirm-dialog__body">
          {children}
        </div>
        <div className="dialog__actions">
          <button type="button" className="btn" onClick={onCancel}>
            {cancelLabel}
          </button>
          <button type="button" className="btn btn--filled" disabled={busy} aria-busy={busy} onClick={onConfirm}>
            {busy ? <span className="busy" aria-hidden="true" /> : null}
            {confirmLabel}
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
