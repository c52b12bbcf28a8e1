/// The DOM side of the status line's layout: reading the line's figures, publishing its height,
/// and finding the passage control. Kept apart so the layout rules stay pure.

/// The variable the notices and the page use to keep clear of the line and its chip row.
export const STATUS_LINE_HEIGHT_VAR = "--status-line-height";
/// The app shell's box; the line publishes its height there for the notices it holds.
export const SHELL_BOX_SELECTOR = ".app-shell";

export interface LineFigures {
  readonly overflowPx: number;
  readonly contentWidth: number;
}

export function measureLine(line: HTMLElement): LineFigures {
  const style = getComputedStyle(line);
  const padding = (parseFloat(style.paddingLeft) || 0) + (parseFloat(style.paddingRight) || 0);
  return { overflowPx: line.scrollWidth - line.clientWidth, contentWidth: line.clientWidth - padding };
}

/// The box whose descendants read the line's height: the app shell's, or the whole document
/// when the line is drawn outside a shell.
export function shellBox(line: HTMLElement): HTMLElement {
  return line.closest<HTMLElement>(SHELL_BOX_SELECTOR) ?? line.ownerDocument.documentElement;
}

/// Whether the focused element sits inside `container`.
export function holdsFocus(container: HTMLElement | null): boolean {
  const active = container?.ownerDocument.activeElement ?? null;
  return container !== null && active !== null && container.contains(active);
}

/// Nothing has focus: the document's body stands in for "no element".
export function nothingFocused(doc: Document): boolean {
  return doc.activeElement === null || doc.activeElement === doc.body;
}
