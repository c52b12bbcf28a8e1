/// One item of a context menu.
export interface ContextMenuItem {
  /// The item's text; it also tells the items of one menu apart.
  readonly label: string;
  readonly onSelect?: () => void;
  readonly disabled?: boolean;
  /// Shown under a disabled item.
  readonly reason?: string | null;
  /// Draws a rule above the item.
  readonly separated?: boolean;
  /// The item opens a nested menu of these items.
  readonly submenu?: readonly ContextMenuItem[];
}
