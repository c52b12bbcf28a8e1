/// The installer's view of the shell's native menu: the few operations it needs, so the
/// installer can run against the host facility or a test's fake alike.

import type { MenuModel } from "./menuModel";

/// A native menu the port built.
export interface NativeMenuRef {
  readonly rid: number;
}

/// A native item or check item of a built menu, found by its id.
export interface NativeItemHandle {
  readonly menu: NativeMenuRef;
  readonly id: string;
  /// The native item carries a check mark.
  readonly check: boolean;
}

export interface MenuPort {
  /// Builds the native menu of `model`. A click on one of its items calls `onClick` with the
  /// item's id; a check item has already toggled its own mark by then.
  build(model: MenuModel, onClick: (id: string) => void): Promise<NativeMenuRef>;
  /// Makes `menu` the application menu.
  setAsAppMenu(menu: NativeMenuRef): Promise<void>;
  /// Walks `menu` and finds every item and check item by id.
  findItems(menu: NativeMenuRef): Promise<Map<string, NativeItemHandle>>;
  setText(item: NativeItemHandle, text: string): Promise<void>;
  setEnabled(item: NativeItemHandle, enabled: boolean): Promise<void>;
  setChecked(item: NativeItemHandle, checked: boolean): Promise<void>;
  /// Lets go of a menu that is no longer shown.
  release(menu: NativeMenuRef): Promise<void>;
}
