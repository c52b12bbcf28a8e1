/// Opening and closing a sidebar row's context menu: from its "⋯" button, by a secondary click,
/// or by Shift+F10 on its main button; closing gives focus back to the main button.

import { useCallback, useState, type KeyboardEvent as ReactKeyboardEvent, type MouseEvent as ReactMouseEvent, type RefObject } from "react";
import { actionsButtonAnchor, keyboardAnchor, type Point } from "./menuPlacement";

/// The accessible name of a row's "⋯" button.
export function actionsLabel(title: string): string {
  return `Actions for ${title}`;
}

export interface RowMenu {
  /// Where the open menu asked to be drawn, or null while closed.
  readonly at: Point | null;
  /// The "⋯" button was pressed.
  readonly openFromButton: (event: ReactMouseEvent<HTMLElement>) => void;
  /// A secondary click on the row.
  readonly onContextMenu: (event: ReactMouseEvent<HTMLElement>) => void;
  /// Keys on the main button; Shift+F10 opens the menu.
  readonly onMainKeyDown: (event: ReactKeyboardEvent<HTMLElement>) => void;
  /// The menu's `onClose`.
  readonly close: () => void;
}

export function useRowMenu(mainButton: RefObject<HTMLElement | null>): RowMenu {
  const [at, setAt] = useState<Point | null>(null);
  const openFromButton = useCallback((event: ReactMouseEvent<HTMLElement>) => {
    setAt(actionsButtonAnchor(event.currentTarget.getBoundingClientRect()));
  }, []);
  const onContextMenu = useCallback((event: ReactMouseEvent<HTMLElement>) => {
    event.preventDefault();
    setAt({ x: event.clientX, y: event.clientY });
  }, []);
  const onMainKeyDown = useCallback(
    (event: ReactKeyboardEvent<HTMLElement>) => {
      if (event.key !== "F10" || !event.shiftKey || mainButton.current === null) return;
      event.preventDefault();
      setAt(keyboardAnchor(mainButton.current.getBoundingClientRect()));
    },
    [mainButton],
  );
  const close = useCallback(() => {
    setAt(null);
    mainButton.current?.focus();
  }, [mainButton]);
  return { at, openFromButton, onContextMenu, onMainKeyDown, close };
}
