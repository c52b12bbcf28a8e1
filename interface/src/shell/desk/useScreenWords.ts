import { useSyncExternalStore } from "react";

import type { ScreenWords, ScreenWordsStore } from "./screenWords";

/// What `select` reads from the words on screen; the caller renders again only when that value
/// changes, so `select` should give a string, a number or a flag.
export function useScreenWords<T>(store: ScreenWordsStore, select: (words: ScreenWords) => T): T {
  return useSyncExternalStore(store.subscribe, () => select(store.get()));
}
