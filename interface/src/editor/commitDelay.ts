/// When the held words of a draft are next committed. Pure: reads no editor or engine state.

/// The quiet time after the last keystroke before a commit.
export const COMMIT_DEBOUNCE_MS = 400;
/// The longest wait after the first unsent keystroke, so steady typing still reaches the disk;
/// also the pause before a failed commit is tried again.
export const COMMIT_MAX_WAIT_MS = 2_000;

/// Delay of the commit timer armed at `now`, for a run of changes that began at `firstChangeAt`:
/// the debounce, cut short so the commit never falls later than `maxWaitMs` after the first
/// change, and 0 once that bound has passed.
export function commitDelay(now: number, firstChangeAt: number, debounceMs: number, maxWaitMs: number): number {
  return Math.max(0, Math.min(debounceMs, maxWaitMs - (now - firstChangeAt)));
}
