/// When the gone banner may take focus on arrival. Reads the page's focus, nothing else.

/// True when nothing has focus, focus is outside the sheet, or it sits in the passage note or
/// its error line: a writer typing in the title or the editor keeps the caret.
export function focusIsFree(sheet: HTMLElement | null, active: Element | null = document.activeElement): boolean {
  if (active === null || active === document.body) return true;
  if (sheet === null || !sheet.contains(active)) return true;
  return active.closest(".passage-note, .passage-note-error") !== null;
}
