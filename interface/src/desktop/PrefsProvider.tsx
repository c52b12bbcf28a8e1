/// Owns the writer's preferences for the life of the window: reads the file once, publishes
/// changes at once, saves 250 ms after the last change of a burst, paints the paper attribute,
/// and restores then tracks the window's bounds.

import { createContext, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";

import { DEFAULT_PREFS, type Prefs } from "./prefs";
import { loadPrefs, savePrefs, type OpenKeyValueFile } from "./prefsStorage";
import { restoreWindowBounds, trackWindowBounds, type BoundsScheduler, type BoundsWindow } from "./windowBounds";

export interface PrefsContextValue {
  prefs: Prefs;
  ready: boolean;
  setPrefs: (changes: Partial<Prefs>) => void;
  flush: () => Promise<void>;
}

export const PrefsContext = createContext<PrefsContextValue | null>(null);

export const SAVE_DELAY_MS = 250;
export const THEME_ATTRIBUTE = "data-desk-theme";

export interface PrefsProviderProps {
  children?: ReactNode;
  openStore: OpenKeyValueFile;
  /// Null where there is no window to restore (tests of other screens).
  window: BoundsWindow | null;
  scheduler?: BoundsScheduler;
}

const realScheduler: BoundsScheduler = {
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export function PrefsProvider({ children, openStore, window: win, scheduler = realScheduler }: PrefsProviderProps) {
  const [prefs, setPrefsState] = useState<Prefs>(() => ({ ...DEFAULT_PREFS, expandedProjectIds: [] }));
  const [ready, setReady] = useState(false);

  const current = useRef(prefs);
  const unsaved = useRef(false);
  const readEnded = useRef(false);
  // Fields changed before the file was read; they win over what the file holds.
  const changedBeforeRead = useRef<Partial<Prefs>>({});
  const timer = useRef<unknown>(null);
  const mounted = useRef(true);
  // A save asked for before the first read ended waits for it, so the defaults never
  // overwrite a file that has not been read yet.
  const readDone = useRef<Promise<void>>(Promise.resolve());

  const publish = useCallback((next: Prefs) => {
    current.current = next;
    setPrefsState(next);
  }, []);

  const save = useCallback(async () => {
    await readDone.current;
    if (!unsaved.current) return;
    unsaved.current = false;
    try {
      await savePrefs(openStore, current.current);
    } catch {
      // A failed save stays silent and is not repeated until the next change.
    }
  }, [openStore]);

  const cancelTimer = useCallback(() => {
    if (timer.current !== null) scheduler.clearTimeout(timer.current);
    timer.current = null;
  }, [scheduler]);

  const setPrefs = useCallback(
    (changes: Partial<Prefs>) => {
      if (!readEnded.current) changedBeforeRead.current = { ...changedBeforeRead.current, ...changes };
      publish({ ...current.current, ...changes });
      unsaved.current = true;
      cancelTimer();
      timer.current = scheduler.setTimeout(() => {
        timer.current = null;
        void save();
      }, SAVE_DELAY_MS);
    },
    [cancelTimer, publish, save, scheduler],
  );

  const flush = useCallback(async () => {
    cancelTimer();
    await save();
  }, [cancelTimer, save]);

  useEffect(() => {
    mounted.current = true;
    readDone.current = (async () => {
      let loaded: Prefs | null = null;
      try {
        loaded = await loadPrefs(openStore);
      } catch {
        // Unreadable or missing: the defaults stand, with any changes already made.
      }
      readEnded.current = true;
      if (!mounted.current) return;
      if (loaded) publish({ ...loaded, ...changedBeforeRead.current });
      changedBeforeRead.current = {};
      setReady(true);
    })();
    return () => {
      mounted.current = false;
      cancelTimer();
    };
    // The file is read once for the life of the provider, whatever its props do later.
  }, []);

  useEffect(() => {
    document.documentElement.setAttribute(THEME_ATTRIBUTE, prefs.theme);
  }, [prefs.theme]);

  useEffect(() => {
    if (!ready || win === null) return;
    let stop: (() => void) | null = null;
    let cancelled = false;
    void restoreWindowBounds(win, current.current.windowBounds).then(() => {
      if (cancelled) return;
      stop = trackWindowBounds(win, (windowBounds) => setPrefs({ windowBounds }), scheduler);
    });
    return () => {
      cancelled = true;
      stop?.();
    };
  }, [ready, win, scheduler, setPrefs]);

  const value = useMemo<PrefsContextValue>(() => ({ prefs, ready, setPrefs, flush }), [prefs, ready, setPrefs, flush]);
  return <PrefsContext.Provider value={value}>{children}</PrefsContext.Provider>;
}
