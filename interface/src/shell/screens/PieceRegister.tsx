/// The ordered register of a book's pieces: open one, or move it by dragging its number, by
/// its arrow buttons, or with Alt+ArrowUp and Alt+ArrowDown. Only the rows near the view are
/// drawn (see useRowsNearView.ts), and only their drafts are read for previews.

import { useMemo, useRef, useState, type KeyboardEvent as ReactKeyboardEvent, type RefObject } from "react";
import { firstLinePreview, type Piece } from "../../contract";
import type { LocalDocument } from "../../writing-core";
import { displayTitle, editTimeLabel, versionsLabel, writerText } from "../../screen-kit";
import { RowsRest } from "../../screen-kit/RowsRest";
import { useRowsNearView } from "../../screen-kit/useRowsNearView";
import { useToday } from "../../screen-kit/useToday";

const PREVIEW_WIDTH = 48;

export type MoveHow = "keyboard" | "drag";

export interface PieceRegisterProps {
  readonly heading: string;
  readonly pieces: readonly Piece[];
  /// The local drafts, for the previews of the pieces this desk holds.
  readonly documents: readonly LocalDocument[];
  readonly emptySentence: string;
  readonly disabled: boolean;
  readonly onOpen: (serverId: number) => void;
  readonly onMove: (from: number, to: number, how: MoveHow) => void;
  /// The element the register scrolls in; the window's view without it.
  readonly scroller?: RefObject<HTMLElement | null>;
}

const NO_SCROLLER: RefObject<HTMLElement | null> = { current: null };

function twoDigits(n: number): string {
  return String(n).padStart(2, "0");
}

export function PieceRegister({ heading, pieces, documents, emptySentence, disabled, onOpen, onMove, scroller = NO_SCROLLER }: PieceRegisterProps) {
  const [dragging, setDragging] = useState<number | null>(null);
  const rest = useRef<HTMLLIElement>(null);
  const near = useRowsNearView(pieces.length, scroller, rest);
  const { shown } = near;
  const today = useToday();
  const drafts = useMemo(() => {
    const byId = new Map<number, LocalDocument>();
    for (const doc of documents) if (doc.id !== null) byId.set(doc.id, doc);
    return byId;
  }, [documents]);

  // The keys move whatever the disabled state: the reorder decision says why it cannot.
  const onRowKey = (event: ReactKeyboardEvent<HTMLLIElement>, index: number) => {
    if (!event.altKey || (event.key !== "ArrowUp" && event.key !== "ArrowDown")) return;
    event.preventDefault();
    onMove(index, event.key === "ArrowUp" ? index - 1 : index + 1, "keyboard");
  };

  return (
    <section className="piece-register" aria-label={heading}>
      <h2 className="label">{heading}</h2>
      {pieces.length === 0 ? (
        <p className="meta">{emptySentence}</p>
      ) : (
        <ol className="piece-register__list">
          {pieces.slice(0, shown).map((piece, index) => {
            const n = index + 1;
            const name = `${n}. ${displayTitle(piece)}`;
            const draft = drafts.get(piece.id);
            return (
              <li
                key={piece.id}
                className={`piece-row${dragging === index ? " piece-row--dragging" : ""}`}
                onKeyDown={(event) => onRowKey(event, index)}
                onDragOver={(event) => {
                  if (dragging !== null) event.preventDefault();
                }}
                onDrop={(event) => {
                  if (dragging === null) return;
                  event.preventDefault();
                  const from = dragging;
                  setDragging(null);
                  onMove(from, index, "drag");
                }}
              >
                <span
                  className="piece-row__number"
                  draggable={!disabled}
                  aria-hidden="true"
                  onDragStart={(event) => {
                    if (disabled) return;
                    event.dataTransfer?.setData("text/plain", String(piece.id));
                    setDragging(index);
                  }}
                  onDragEnd={() => setDragging(null)}
                >
                  {twoDigits(n)}
                </span>
                <button type="button" className="piece-row__title" aria-label={name} onClick={() => onOpen(piece.id)}>
                  {displayTitle(piece)}
                </button>
                <span className="piece-row__preview meta">{draft === undefined ? "" : firstLinePreview(writerText(draft), PREVIEW_WIDTH)}</span>
                <span className="piece-row__date meta">{editTimeLabel(piece.updatedAt, today)}</span>
                <span className="piece-row__versions meta">{piece.versionCount > 0 ? versionsLabel(piece.versionCount) : ""}</span>
                <span className="piece-row__actions">
                  <button
                    type="button"
                    className="btn btn--small"
                    aria-label={`Move up: ${name}`}
                    disabled={disabled || index === 0}
                    onClick={() => onMove(index, index - 1, "keyboard")}
                  >
                    ↑
                  </button>
                  <button
                    type="button"
                    className="btn btn--small"
                    aria-label={`Move down: ${name}`}
                    disabled={disabled || index === pieces.length - 1}
                    onClick={() => onMove(index, index + 1, "keyboard")}
                  >
                    ↓
                  </button>
                  <button type="button" className="text-button" onClick={() => onOpen(piece.id)}>
                    Open
                  </button>
                </span>
              </li>
            );
          })}
          {shown < pieces.length ? <RowsRest ref={rest} className="piece-register__rest" rows={near} /> : null}
        </ol>
      )}
    </section>
  );
}
