/// The one sentence the status line shows besides the save state: replaced by a newer one,
/// cleared when the writer moves to another draft or book, when their words move on (unless the
/// shell owns it), and 12 seconds after it was shown when it is polite.

import { useCallback, useEffect, useRef, useState } from "react";

import type { ShellSentence } from "../../screen-kit/shellContext";

export const POLITE_CLEAR_MS = 12_000;

export interface SentenceTimers {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const pageTimers: SentenceTimers = {
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof globalThis.setTimeout>),
};

interface Shown {
  sentence: ShellSentence;
  serial: number;
  /// The route the sentence belongs to: the one the flow named, else the route of the first
  /// render after it was said. Null until then.
  routeKey: string | null;
  /// The route has been shown with the sentence; leaving it from then on clears the sentence.
  arrived: boolean;
  /// The open draft's `editedAt` when the sentence arrived at its route.
  editedAt: string | null;
}

export interface SentenceInputs {
  /// The open draft's `editedAt`, or null without one.
  editedAt: string | null;
  /// Changes whenever the desk route's draft or the book route's book changes.
  routeKey: string;
  /// Must be stable across renders.
  timers?: SentenceTimers;
}

export function useShellSentence({ editedAt, routeKey, timers = pageTimers }: SentenceInputs) {
  const [shown, setShown] = useState<Shown | null>(null);
  const serial = useRef(0);

  /// `routeKey` names the route a flow is moving to, so the move does not clear what it says.
  const say = useCallback((sentence: ShellSentence, routeKey: string | null = null) => {
    serial.current += 1;
    setShown({ sentence, serial: serial.current, routeKey, arrived: false, editedAt: null });
  }, []);

  useEffect(() => {
    if (shown === null) return;
    if (!shown.arrived) {
      if (shown.routeKey === null || shown.routeKey === routeKey) setShown({ ...shown, routeKey, arrived: true, editedAt });
      return;
    }
    const moved = shown.routeKey !== routeKey;
    const typed = shown.sentence.owner !== "shell" && shown.editedAt !== editedAt;
    if (moved || typed) setShown(null);
  }, [shown, routeKey, editedAt]);

  const politeSerial = shown !== null && shown.sentence.tone === "polite" ? shown.serial : null;
  useEffect(() => {
    if (politeSerial === null) return;
    const handle = timers.setTimeout(() => setShown((now) => (now?.serial === politeSerial ? null : now)), POLITE_CLEAR_MS);
    return () => timers.clearTimeout(handle);
  }, [politeSerial, timers]);

  return { sentence: shown?.sentence ?? null, say };
}
