/// The words on screen of an open draft, its text and word count, kept apart from the page's
/// state: a keystroke changes them, and only the views that show them (the status line, the
/// form's hints, the gutter's measures) follow each change, never the whole page.

import { countDocWords, docToText, type DocJson } from "../../contract";

export type ScreenWords = { readonly text: string; readonly words: number };

export type ScreenWordsStore = {
  get(): ScreenWords;
  /// The editor's body changed (typed, adopted or seeded).
  set(body: DocJson): void;
  subscribe(listener: () => void): () => void;
};

/// The text and word count of `body`. Both are read line by line from the editor's lines, which
/// keep their stored form from one keystroke to the next, so a keystroke in a long draft reads
/// only the line it changed.
export function screenOf(body: DocJson): ScreenWords {
  return { text: docToText(body), words: countDocWords(body) };
}

/// The words on screen of a page that opens with `body`.
export function createScreenWords(body: DocJson): ScreenWordsStore {
  let current = screenOf(body);
  const listeners = new Set<() => void>();
  return {
    get: () => current,
    set(next) {
      current = screenOf(next);
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}
