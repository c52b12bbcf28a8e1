/// The ordered register of a book's pieces: open one, or move it by dragging its number, by
/// its arrow buttons, or with Alt+ArrowUp and Alt+ArrowDown.

import { useMemo, useState, type KeyboardEvent as ReactKeyboardEvent } from "react";
import { firstLinePreview, type Piece } from "../../contract";
import type { LocalDocument } from "../../writing-core";
import { displayTitle, editTimeLabel, versionsLabel, writerText } from "../common";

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
}

function twoDigits(n: number): string {
  return String(n).padStart(2, "0");
}

export function PieceRegister({ heading, pieces, documents, emptySentence, disabled, onOpen, onMove }: PieceRegisterProps) {
  const [dragging, setDragging] = useState<number | null>(null);
  const bodies = useMemo(() => {
    const byId = new Map<number, string>();
    for (const doc of documents) if (doc.id !== null) byId.set(doc.id, writerText(doc));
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
          {pieces.map((piece, index) => {
            const n = index + 1;
            const name = `${n}. ${displayTitle(piece)}`;
            const body = bodies.get(piece.id);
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
                <span className="piece-row__preview meta">{body === undefined ? "" : firstLinePreview(body, PREVIEW_WIDTH)}</span>
                <span className="piece-row__date meta">{editTimeLabel(piece.updatedAt)}</span>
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
        </ol>
      )}
    </section>
  );
}
