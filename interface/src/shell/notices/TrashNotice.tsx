/// The notice about Trash: a draft or book just moved there (with Undo), or a sentence about a
/// trash flow (with "Restore the book" when its book is still in Trash).

import { useEffect, useRef } from "react";
import type { MovedTarget, TrashNotice as TrashNoticeRecord } from "../library";

export const MOVED_TEXT = "Moved to Trash.";
export const UNDO_LABEL = "Undo";
export const RESTORE_BOOK_LABEL = "Restore the book";
export const CLOSE_LABEL = "Close";

export interface TrashNoticeProps {
  readonly notice: TrashNoticeRecord;
  /// Why the notice's actions cannot run now ("Needs a connection" while offline); null when they can.
  readonly inertReason?: string | null;
  /// A trash flow is running.
  readonly busy?: boolean;
  readonly onUndo: (target: MovedTarget) => void;
  readonly onRestoreBook: (bookId: number) => void;
  /// Clears the notice with this key, and no newer one.
  readonly onClose: (key: number) => void;
}

export function TrashNotice({ notice, inertReason = null, busy = false, onUndo, onRestoreBook, onClose }: TrashNoticeProps) {
  const region = useRef<HTMLDivElement>(null);
  const inert = inertReason !== null;
  const takesFocus = notice.kind === "moved" || notice.takeFocus;
  const alert = notice.kind === "said" && notice.tone === "alert";

  // A new notice is where the writer's next key press most likely goes (Undo, Close); the page
  // must not jump to it.
  useEffect(() => {
    if (takesFocus) region.current?.focus({ preventScroll: true });
  }, [notice.key, takesFocus]);

  return (
    <div
      ref={region}
      className={alert ? "notice notice--alert" : "notice"}
      role={alert ? "alert" : "status"}
      tabIndex={-1}
    >
      {notice.kind === "moved" ? (
        <>
          <span className="notice__text">{MOVED_TEXT}</span>
          <button
            type="button"
            className="text-button"
            disabled={inert || busy}
            title={inertReason ?? undefined}
            onClick={() => onUndo(notice.target)}
          >
            {UNDO_LABEL}
          </button>
          {inert && <span className="notice__reason">{inertReason}</span>}
        </>
      ) : (
        <>
          <span className="notice__text">{notice.text}</span>
          {notice.restoreBookId !== null && (
            <button
              type="button"
              className="text-button"
              disabled={inert || busy}
              onClick={() => onRestoreBook(notice.restoreBookId as number)}
            >
              {RESTORE_BOOK_LABEL}
            </button>
          )}
        </>
      )}
      <button type="button" className="text-button" disabled={busy} onClick={() => onClose(notice.key)}>
        {CLOSE_LABEL}
      </button>
    </div>
  );
}
