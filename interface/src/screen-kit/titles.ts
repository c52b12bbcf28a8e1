/// How a draft's title reads in lists, headings and the title field.

import { DEFAULT_TITLE } from "../contract";

/// What lists show for a draft that has no title of its own.
export const UNTITLED_LABEL = "Untitled";

/// True when the title, trimmed, is empty or the stored default "Untitled draft".
export function isDefaultTitle(title: string): boolean {
  const trimmed = title.trim();
  return trimmed === "" || trimmed === DEFAULT_TITLE;
}

/// "Untitled" for a draft without a title of its own, else its title trimmed.
export function displayTitle(draft: { readonly title: string }): string {
  return isDefaultTitle(draft.title) ? UNTITLED_LABEL : draft.title.trim();
}

/// What a title input shows: nothing for the default title, so the writer types over a
/// placeholder rather than deleting "Untitled draft" first.
export function titleFieldText(title: string): string {
  return isDefaultTitle(title) ? "" : title;
}
