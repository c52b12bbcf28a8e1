/// The reading transport's arithmetic: clock text, seeking, the track's fill and renewal timing.
/// Pure.

/// A recording whose address lapses within this many milliseconds is renewed before playing,
/// so playback never starts on an address about to be refused.
export const RENEW_MARGIN_MS = 5_000;
/// How far one arrow key moves the reading position, in seconds.
export const SEEK_STEP_SEC = 5;

/// "m:ss" of whole seconds rounded down; a non-finite or non-positive value reads "0:00".
export function clockText(seconds: number): string {
  const whole = Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds) : 0;
  const minutes = Math.floor(whole / 60);
  return `${minutes}:${String(whole % 60).padStart(2, "0")}`;
}

/// The media's own duration once it is known, finite and above 0; else the recording's.
export function effectiveDuration(recordingSec: number, mediaSec: number | null): number {
  return mediaSec !== null && Number.isFinite(mediaSec) && mediaSec > 0 ? mediaSec : recordingSec;
}

export function clampPosition(position: number, duration: number): number {
  return Math.min(Math.max(position, 0), Math.max(duration, 0));
}

/// Where a key on the position track moves the reading, or null for keys the track ignores.
export function seekForKey(key: string, position: number, duration: number): number | null {
  switch (key) {
    case "ArrowLeft":
    case "ArrowDown":
      return clampPosition(position - SEEK_STEP_SEC, duration);
    case "ArrowRight":
    case "ArrowUp":
      return clampPosition(position + SEEK_STEP_SEC, duration);
    case "Home":
      return 0;
    case "End":
      return clampPosition(duration, duration);
    default:
      return null;
  }
}

/// The position for a press at `fraction` (0 … 1) of the track's width.
export function seekForFraction(fraction: number, duration: number): number {
  return clampPosition(fraction * duration, duration);
}

/// How far along the fill and handle sit, in percent.
export function fillPercent(position: number, duration: number): number {
  if (!(duration > 0)) return 0;
  return Math.min(100, (position / duration) * 100);
}

/// True when the address lapses within the renewal margin.
export function needsRenewal(expiresAt: number, now: number): boolean {
  return expiresAt - RENEW_MARGIN_MS <= now;
}
