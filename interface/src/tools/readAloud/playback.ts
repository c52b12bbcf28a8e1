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

/// True when the address may be handed to the player: it parses as a URL with the `https`
/// scheme or, when `localOrigin` is given (a development build's own plain-http service), it
/// lies on exactly that origin.
export function isPlayableUrl(address: string, localOrigin: string | null = null): boolean {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return false;
  }
  if (url.protocol === "https:") return true;
  return localOrigin !== null && url.username === "" && url.password === "" && url.origin === localOrigin;
}

/// The recording a playback state still holds (phases `ready` and `changed`), else null.
export function recordingOf(state: PlaybackState): Recording | null {
  return state.phase === "ready" || state.phase === "changed" ? state.recording : null;
}

/// The next playback state after a fetch of the stored recording at `now`; `localOrigin` as for
/// `isPlayableUrl`.
export function adoptPlayback(
  previous: PlaybackState,
  outcome: PlaybackFetchOutcome,
  now: number,
  localOrigin: string | null = null,
): PlaybackState {
  const known = recordingOf(previous);
  switch (outcome.kind) {
    case "recording": {
      const { url, durationSec, bodyHash, expiresInSeconds } = outcome.playback;
      // Only a playable address is ever handed to the player, whatever was playable before.
      if (!isPlayableUrl(url, localOrigin)) return { phase: "error" };
      return { phase: "ready", recording: { url, durationSec, bodyHash, expiresAt: now + expiresInSeconds * 1_000 } };
    }
    case "not_found":
      return known ? { phase: "changed", recording: known } : NO_PLAYBACK;
    case "failed":
      return known ? previous : { phase: "error" };
  }
}
