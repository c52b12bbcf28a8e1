/// The context menu of the sidebar's rows: a fixed menu at the end of the body with one level
/// of submenu, worked by mouse and keyboard.

import { useEffect, useId, useRef, useState, type KeyboardEvent as ReactKeyboardEvent, type RefObject } from "react";
import { createPortal } from "react-dom";
import type { ContextMenuItem } from "./contextMenuItem";
import { MENU_WIDTH, menuPosition, submenuAnchor, submenuPosition, type Point } from "./menuPlacement";
import { useOverlayLayer } from "./overlayLayers";

export interface ContextMenuProps {
  readonly x: number;
  readonly y: number;
  readonly items: readonly ContextMenuItem[];
  /// The menu is done: an item ran, Escape, or a press outside.
  readonly onClose: () => void;
}

interface OpenSubmenu {
  readonly index: number;
  readonly at: Point;
}

function windowSize() {
  return { width: window.innerWidth, height: window.innerHeight };
}

function enabledItems(container: HTMLElement | null): HTMLButtonElement[] {
  if (container === null) return [];
  return Array.from(container.querySelectorAll<HTMLButtonElement>(':scope > [role="menuitem"]:not([disabled])'));
}

/// Moves focus to the next or previous enabled item, wrapping; from outside the items, ArrowDown
/// goes to the first and ArrowUp to the last.
function moveFocus(container: HTMLElement | null, step: 1 | -1): void {
  const buttons = enabledItems(container);
  if (buttons.length === 0) return;
  const at = buttons.findIndex((button) => button === document.activeElement);
  const next = at < 0 ? (step === 1 ? 0 : buttons.length - 1) : (at + step + buttons.length) % buttons.length;
  buttons[next]?.focus();
}

function arrowStep(key: string): 1 | -1 | null {
  if (key === "ArrowDown") return 1;
  if (key === "ArrowUp") return -1;
  return null;
}

/// A context menu at (x, y), moved in so it stays inside the window.
export function ContextMenu({ x, y, items, onClose }: ContextMenuProps) {
  const menu = useRef<HTMLDivElement>(null);
  const submenu = useRef<HTMLDivElement>(null);
  const [open, setOpen] = useState<OpenSubmenu | null>(null);
  const close = useRef(onClose);
  close.current = onClose;
  useOverlayLayer();
  const idBase = useId();
  const position = menuPosition({ x, y }, items.length, windowSize());

  useEffect(() => enabledItems(menu.current)[0]?.focus(), []);

  useEffect(() => {
    // Capture phase, so a press that a page handler swallows still closes the menu.
    const onPress = (event: MouseEvent) => {
      const target = event.target;
      if (target instanceof Node && (menu.current?.contains(target) || submenu.current?.contains(target))) return;
      close.current();
    };
    document.addEventListener("mousedown", onPress, true);
    return () => document.removeEventListener("mousedown", onPress, true);
  }, []);

  const itemButton = (index: number) => menu.current?.querySelector<HTMLButtonElement>(`[data-index="${index}"]`) ?? null;

  const openSubmenu = (index: number) => {
    const button = itemButton(index);
    if (button === null) return;
    setOpen({ index, at: submenuAnchor(button.getBoundingClientRect()) });
  };

  const closeSubmenu = () => {
    if (open === null) return;
    const parent = itemButton(open.index);
    setOpen(null);
    parent?.focus();
  };

  const choose = (item: ContextMenuItem, index: number) => {
    if (item.submenu !== undefined) {
      if (open?.index === index) setOpen(null);
      else openSubmenu(index);
      return;
    }
    item.onSelect?.();
    onClose();
  };

  const onMenuKey = (event: ReactKeyboardEvent<HTMLDivElement>) => {
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      if (open !== null) closeSubmenu();
      else onClose();
      return;
    }
    const step = arrowStep(event.key);
    if (step !== null) {
      event.preventDefault();
      event.stopPropagation();
      moveFocus(menu.current, step);
    }
  };

  const onItemKey = (event: ReactKeyboardEvent<HTMLButtonElement>, item: ContextMenuItem, index: number) => {
    if (item.submenu === undefined) return;
    if (event.key === "ArrowRight" || event.key === "Enter" || event.key === " ") {
      // Keeps Enter and Space from also clicking, which would toggle the submenu shut again.
      event.preventDefault();
      event.stopPropagation();
      openSubmenu(index);
    }
  };

  const openItems = open === null ? undefined : items[open.index]?.submenu;

  return createPortal(
    <>
      <div
        ref={menu}
        className="context-menu"
        role="menu"
        style={{ position: "fixed", left: position.x, top: position.y, width: MENU_WIDTH }}
        onKeyDown={onMenuKey}
      >
        {items.map((item, index) => (
          <MenuItemView
            key={`${index}:${item.label}`}
            item={item}
            index={index}
            reasonId={`${idBase}-reason-${index}`}
            expanded={open?.index === index}
            onChoose={() => choose(item, index)}
            onKeyDown={(event) => onItemKey(event, item, index)}
          />
        ))}
      </div>
      {open !== null && openItems !== undefined ? (
        <Submenu
          containerRef={submenu}
          at={open.at}
          items={openItems}
          idBase={`${idBase}-sub`}
          onBack={closeSubmenu}
          onChosen={onClose}
        />
      ) : null}
    </>,
    document.body,
  );
}

interface MenuItemViewProps {
  readonly item: ContextMenuItem;
  readonly index: number;
  readonly reasonId: string;
  readonly expanded?: boolean;
  readonly onChoose: () => void;
  readonly onKeyDown?: (event: ReactKeyboardEvent<HTMLButtonElement>) => void;
}

function MenuItemView({ item, index, reasonId, expanded, onChoose, onKeyDown }: MenuItemViewProps) {
  const showReason = item.disabled === true && item.reason;
  const hasSubmenu = item.submenu !== undefined;
  return (
    <>
      {item.separated ? <div className="context-menu__rule" role="separator" /> : null}
      <button
        type="button"
        role="menuitem"
        className="context-menu__item"
        data-index={index}
        disabled={item.disabled === true}
        aria-describedby={showReason ? reasonId : undefined}
        aria-haspopup={hasSubmenu ? "menu" : undefined}
        aria-expanded={hasSubmenu ? expanded === true : undefined}
        onClick={onChoose}
        onKeyDown={onKeyDown}
      >
        <span className="context-menu__label">{item.label}</span>
        {hasSubmenu ? (
          <span className="context-menu__mark" aria-hidden="true">
            ▸
          </span>
        ) : null}
      </button>
      {showReason ? (
        <div id={reasonId} className="context-menu__reason">
          {item.reason}
        </div>
      ) : null}
    </>
  );
}

interface SubmenuProps {
  readonly containerRef: RefObject<HTMLDivElement | null>;
  readonly at: Point;
  readonly items: readonly ContextMenuItem[];
  readonly idBase: string;
  /// Back to the parent menu (ArrowLeft, Escape).
  readonly onBack: () => void;
  /// An item ran: the whole menu closes.
  readonly onChosen: () => void;
}

function Submenu({ containerRef, at, items, idBase, onBack, onChosen }: SubmenuProps) {
  const position = submenuPosition(at, items.length, windowSize());

  useEffect(() => enabledItems(containerRef.current)[0]?.focus(), [containerRef]);

  const onKey = (event: ReactKeyboardEvent<HTMLDivElement>) => {
    if (event.key === "Escape" || event.key === "ArrowLeft") {
      event.preventDefault();
      event.stopPropagation();
      onBack();
      return;
    }
    const step = arrowStep(event.key);
    if (step !== null) {
      event.preventDefault();
      event.stopPropagation();
      moveFocus(containerRef.current, step);
    }
  };

  return (
    <div
      ref={containerRef}
      className="context-menu context-menu--sub"
      role="menu"
      style={{ position: "fixed", left: position.x, top: position.y, width: MENU_WIDTH }}
      onKeyDown={onKey}
    >
      {items.map((item, index) => (
        <MenuItemView
          key={`${index}:${item.label}`}
          item={{ ...item, submenu: undefined }}
          index={index}
          reasonId={`${idBase}-reason-${index}`}
          onChoose={() => {
            item.onSelect?.();
            onChosen();
          }}
        />
      ))}
    </div>
  );
}
