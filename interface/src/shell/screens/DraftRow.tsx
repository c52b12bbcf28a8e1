/// One draft in the sidebar: its title, a second line, its save state, and its menu.

import { useRef, type KeyboardEvent as ReactKeyboardEvent } from "react";
import { firstLinePreview } from "../../contract";
import { displaySyncState, type LocalDocument } from "../../writing-core";
import { ContextMenu, displayTitle, SyncChip, actionsLabel, useRowMenu, writerText, type ContextMenuItem } from "../common";

const PREVIEW_WIDTH = 48;

export interface DraftRowProps {
  readonly draft: LocalDocument;
  readonly active: boolean;
  readonly menuItems: readonly ContextMenuItem[];
  readonly onOpen: () => void;
  readonly onRename: () => void;
  readonly onSetAside: () => void;
  /// Shown in place of the preview.
  readonly marker?: string | null;
}

export function DraftRow({ draft, active, menuItems, onOpen, onRename, onSetAside, marker = null }: DraftRowProps) {
  const main = useRef<HTMLButtonElement>(null);
  const menu = useRowMenu(main);
  const title = displayTitle(draft);
  const state = displaySyncState(draft);
  const second = marker ?? (firstLinePreview(writerText(draft), PREVIEW_WIDTH) || "Empty");

  const onKeyDown = (event: ReactKeyboardEvent<HTMLButtonElement>) => {
    if (event.key === "F2" && !event.shiftKey) {
      event.preventDefault();
      onRename();
      return;
    }
    if ((event.metaKey || event.ctrlKey) && (event.key === "Backspace" || event.key === "Delete")) {
      event.preventDefault();
      onSetAside();
      return;
    }
    menu.onMainKeyDown(event);
  };

  return (
    <li className={`draft-row${active ? " draft-row--current" : ""}`}>
      <div className="draft-row__line" onContextMenu={menu.onContextMenu}>
        <button
          ref={main}
          type="button"
          className="draft-row__main"
          aria-current={active ? "page" : undefined}
          onClick={onOpen}
          onKeyDown={onKeyDown}
        >
          <span className="draft-row__title">{title}</span>
          <span className="draft-row__second">{second}</span>
          {state === "synced" ? null : <SyncChip state={state} />}
        </button>
        <button
          type="button"
          className="row-actions"
          aria-label={actionsLabel(title)}
          aria-haspopup="menu"
          aria-expanded={menu.at !== null}
          onClick={menu.openFromButton}
        >
          ⋯
        </button>
      </div>
      {menu.at === null ? null : <ContextMenu x={menu.at.x} y={menu.at.y} items={menuItems} onClose={menu.close} />}
    </li>
  );
}
