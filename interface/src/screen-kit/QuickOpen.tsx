/// Quick open: an overlay with a search field that jumps to a draft by its title or words.

import { useEffect, useId, useRef, useState, type KeyboardEvent as ReactKeyboardEvent } from "react";
import { createPortal } from "react-dom";
import { firstLinePreview } from "../contract";
import { displaySyncState, type LocalDocument } from "../writing-core";
import { useFocusReturn } from "./focus";
import { useOverlayLayer } from "./overlayLayers";
import { quickOpenMatches } from "./quickOpenMatches";
import { SyncChip } from "./SyncChip";
import { displayTitle } from "./titles";
import { writerText } from "./writerText";

const PREVIEW_WIDTH = 60;

export interface QuickOpenProps {
  readonly documents: readonly LocalDocument[];
  readonly onOpen: (localId: string) => void;
  readonly onClose: () => void;
}

/// Mount to open; every opening starts with an empty query on the first row.
export function QuickOpen({ documents, onOpen, onClose }: QuickOpenProps) {
  const [query, setQuery] = useState("");
  const [current, setCurrent] = useState(0);
  const input = useRef<HTMLInputElement>(null);
  const listId = useId();
  useOverlayLayer();
  useFocusReturn();
  const matches = quickOpenMatches(documents, query);
  const rowId = (index: number) => `${listId}-${index}`;

  useEffect(() => input.current?.focus(), []);

  const onKey = (event: ReactKeyboardEvent<HTMLInputElement>) => {
    switch (event.key) {
      case "ArrowDown":
      case "ArrowUp": {
        event.preventDefault();
        const step = event.key === "ArrowDown" ? 1 : -1;
        setCurrent((at) => (matches.length === 0 ? 0 : (at + step + matches.length) % matches.length));
        return;
      }
      case "Enter": {
        event.preventDefault();
        const chosen = matches[current];
        if (chosen !== undefined) onOpen(chosen.localId);
        return;
      }
      case "Escape":
        event.preventDefault();
        event.stopPropagation();
        onClose();
        return;
    }
  };

  return createPortal(
    <div
      className="quick-open-overlay"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div className="quick-open" role="dialog" aria-label="Jump to a poem">
        <input
          ref={input}
          className="quick-open__input"
          type="text"
          role="combobox"
          aria-expanded="true"
          aria-controls={listId}
          aria-activedescendant={matches.length > 0 ? rowId(current) : undefined}
          aria-label="Jump to a poem"
          placeholder="Jump to a poem"
          value={query}
          onChange={(event) => {
            setQuery(event.target.value);
            setCurrent(0);
          }}
          onKeyDown={onKey}
        />
        {matches.length === 0 ? (
          <p className="quick-open__empty">No poem matches that.</p>
        ) : (
          <ul id={listId} className="quick-open__list" role="listbox" aria-label="Matches">
            {matches.map((doc, index) => {
              const state = displaySyncState(doc);
              return (
                <li
                  key={doc.localId}
                  id={rowId(index)}
                  className="quick-open__row"
                  role="option"
                  aria-selected={index === current}
                  onMouseEnter={() => setCurrent(index)}
                  onClick={() => onOpen(doc.localId)}
                >
                  <span className="quick-open__title">{displayTitle(doc)}</span>
                  <span className="quick-open__preview">{firstLinePreview(writerText(doc), PREVIEW_WIDTH)}</span>
                  {state === "synced" ? null : <SyncChip state={state} />}
                </li>
              );
            })}
          </ul>
        )}
      </div>
    </div>,
    document.body,
  );
}
