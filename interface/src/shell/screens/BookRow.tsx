/// One book in the sidebar: a disclosure, its title with its kind and piece count, its menu,
/// and its pieces while expanded.

import { useRef, type ReactNode } from "react";
import { bookKindLabel, type Project } from "../../contract";
import { ContextMenu, actionsLabel, bookRowLabel, countText, useRowMenu, type ContextMenuItem } from "../../screen-kit";

export interface BookRowProps {
  readonly book: Project;
  readonly expanded: boolean;
  readonly selected: boolean;
  readonly menuItems: readonly ContextMenuItem[];
  readonly onToggle: () => void;
  readonly onOpen: () => void;
  /// The book's pieces, drawn while expanded.
  readonly children?: ReactNode;
}

export function BookRow({ book, expanded, selected, menuItems, onToggle, onOpen, children }: BookRowProps) {
  const main = useRef<HTMLButtonElement>(null);
  const menu = useRowMenu(main);
  return (
    <li className={`book-row${selected ? " book-row--current" : ""}`}>
      <div className="book-row__line" onContextMenu={menu.onContextMenu}>
        <button
          type="button"
          className="book-row__disclosure"
          aria-expanded={expanded}
          aria-label={bookRowLabel(book.title, book.kind, book.pieceCount)}
          onClick={onToggle}
        >
          <span aria-hidden="true">{expanded ? "▾" : "▸"}</span>
        </button>
        <button
          ref={main}
          type="button"
          className="book-row__main"
          aria-current={selected ? "page" : undefined}
          onClick={onOpen}
          onKeyDown={menu.onMainKeyDown}
        >
          <span className="book-row__title">{book.title}</span>
          <span className="tag book-row__kind">{bookKindLabel(book.kind)}</span>
          <span className="book-row__count">{countText(book.pieceCount)}</span>
        </button>
        <button
          type="button"
          className="row-actions"
          aria-label={actionsLabel(book.title)}
          aria-haspopup="menu"
          aria-expanded={menu.at !== null}
          onClick={menu.openFromButton}
        >
          ⋯
        </button>
      </div>
      {expanded && children ? <ul className="book-row__pieces">{children}</ul> : null}
      {menu.at === null ? null : <ContextMenu x={menu.at.x} y={menu.at.y} items={menuItems} onClose={menu.close} />}
    </li>
  );
}
