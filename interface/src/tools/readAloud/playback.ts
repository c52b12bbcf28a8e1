/// The state of a draft's read-aloud recording and how a fetch of the stored recording moves it.
/// Pure: reads no view, controller or clock of its own.

import type { AudioPlayback } from "../../contract";

/// A recording the service keeps, with the moment (ms since the epoch) its address stops working.
export interface Recording {
  url: string;
  durationSec: number;
  bodyHash: string;
  expiresAt: number;
}

export type PlaybackState =
  | { phase: "none" }
  | { phase: "ready"; recording: Recording }
  | { phase: "changed"; recording: Recording }
  | { phase: "error" };

export const NO_PLAYBACK: PlaybackState = Object.freeze({ phase: "none" });

/// What fetching the stored recording gave: a recording, "not found" (none for the current
/// text), or any other failure.
export type PlaybackFetchOutcome =
  | { kind: "recording"; playback: AudioPlayback }
  | { kind: "not_found" }
  | { kind: "failed" };

/// True when the address parses as a URL with the `https` scheme.
export function isHttpsUrl(address: string): boolean {
  try {
    return new URL(address).protocol === "https:";
  } catch {
    return false;
  }
}

/// The recording a playback state still holds (phases `ready` and `changed`), else null.
export function recordingOf(state: PlaybackState): Recording | null {
  return state.phase === "ready" || state.phase === "changed" ? state.recording : null;
}

/// The next playback state after a fetch of the stored recording at `now`.
export function adoptPlayback(previous: PlaybackState, outcome: PlaybackFetchOutcome, now: number): PlaybackState {
  const known = recordingOf(previous);
  switch (outcome.kind) {
    case "recording": {
      const { url, durationSec, bodyHash, expiresInSeconds } = outcome.playback;
      // Only an https address is ever handed to the player, whatever was playable before.
      if (!isHttpsUrl(url)) return { phase: "error" };
      return { phase: "ready", recording: { url, durationSec, bodyHash, expiresAt: now + expiresInSeconds * 1_000 } };
    }
    case "not_found":
      return known ? { phase: "changed", recording: known } : NO_PLAYBACK;
    case "failed":
      return known ? previous : { phase: "error" };
  }
}
