/// Where a context menu and its submenu are drawn, kept inside the window. Pure.

export const MENU_WIDTH = 220;
/// The height the placement reserves per item.
export const MENU_ITEM_HEIGHT = 30;
/// The least gap between a menu and the window's edges.
export const MENU_EDGE = 8;

export interface Point {
  readonly x: number;
  readonly y: number;
}

export interface WindowSize {
  readonly width: number;
  readonly height: number;
}

/// A menu of `items` items asked for at `at`.
export function menuPosition(at: Point, items: number, window: WindowSize): Point {
  return {
    x: Math.min(at.x, Math.max(MENU_EDGE, window.width - MENU_WIDTH)),
    y: Math.min(at.y, Math.max(MENU_EDGE, window.height - (MENU_ITEM_HEIGHT * items + 12) - MENU_EDGE)),
  };
}

/// A submenu of `items` items asked for at `at`.
export function submenuPosition(at: Point, items: number, window: WindowSize): Point {
  return {
    x: Math.min(at.x, Math.max(MENU_EDGE, window.width - MENU_WIDTH)),
    y: Math.min(at.y, Math.max(MENU_EDGE, window.height - MENU_ITEM_HEIGHT * items - 20)),
  };
}

/// Where a submenu opens beside its item: just inside its right edge, a little above its top.
export function submenuAnchor(item: { readonly right: number; readonly top: number }): Point {
  return { x: item.right - 4, y: item.top - 4 };
}

/// The menu of a row's "⋯" button: 160 px left of the button, 2 px below it.
export function actionsButtonAnchor(button: { readonly left: number; readonly bottom: number }): Point {
  return { x: button.left - 160, y: button.bottom + 2 };
}

/// The menu opened from the keyboard on a row's main button: 24 px in, at its bottom edge.
export function keyboardAnchor(button: { readonly left: number; readonly bottom: number }): Point {
  return { x: button.left + 24, y: button.bottom };
}
