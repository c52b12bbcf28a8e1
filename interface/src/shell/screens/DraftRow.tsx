/// One draft in the sidebar: its title, a second line, its save state, and its menu.

import { createContext, memo, useContext, useRef, type KeyboardEvent as ReactKeyboardEvent } from "react";
import { firstLinePreview } from "../../contract";
import { displaySyncState, type LocalDocument } from "../../writing-core";
import { ContextMenu, displayTitle, SyncChip, actionsLabel, useRowMenu, writerText, type ContextMenuItem } from "../../screen-kit";

const PREVIEW_WIDTH = 48;

/// What a row does, shared by every row of a list. The list keeps one such record for its life,
/// so a row renders again only when its own draft, its place or its menu's inputs change.
export interface DraftRowActions {
  readonly open: (draft: LocalDocument) => void;
  readonly rename: (draft: LocalDocument) => void;
  readonly setAside: (draft: LocalDocument) => void;
  /// The row's menu, built when it opens.
  readonly menuItems: (draft: LocalDocument) => readonly ContextMenuItem[];
}

/// Whatever the rows' menus are built from besides the draft (the account's capabilities, the
/// books, the connection). A new value draws the open menu again, so it follows; the rows
/// themselves are not drawn again for it.
export const RowMenuInputs = createContext<unknown>(null);

export interface DraftRowProps {
  readonly draft: LocalDocument;
  readonly active: boolean;
  readonly actions: DraftRowActions;
  /// Shown in place of the preview.
  readonly marker?: string | null;
}

export const DraftRow = memo(function DraftRow({ draft, active, actions, marker = null }: DraftRowProps) {
  const main = useRef<HTMLButtonElement>(null);
  const menu = useRowMenu(main);
  const title = displayTitle(draft);
  const state = displaySyncState(draft);
  const second = marker ?? (firstLinePreview(writerText(draft), PREVIEW_WIDTH) || "Empty");
  const onOpen = () => actions.open(draft);

  const onKeyDown = (event: ReactKeyboardEvent<HTMLButtonElement>) => {
    if (event.key === "F2" && !event.shiftKey) {
      event.preventDefault();
      actions.rename(draft);
      return;
    }
    if ((event.metaKey || event.ctrlKey) && (event.key === "Backspace" || event.key === "Delete")) {
      event.preventDefault();
      actions.setAside(draft);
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
      {menu.at === null ? null : <RowMenu draft={draft} actions={actions} x={menu.at.x} y={menu.at.y} onClose={menu.close} />}
    </li>
  );
});

interface RowMenuProps {
  readonly draft: LocalDocument;
  readonly actions: DraftRowActions;
  readonly x: number;
  readonly y: number;
  readonly onClose: () => void;
}

function RowMenu({ draft, actions, x, y, onClose }: RowMenuProps) {
  // Read only to be drawn again when the inputs change: the items read the sidebar's latest state.
  useContext(RowMenuInputs);
  return <ContextMenu x={x} y={y} items={actions.menuItems(draft)} onClose={onClose} />;
}
