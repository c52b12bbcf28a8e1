/// When the read-aloud section fetches the stored recording, and the single fetch it allows at a
/// time. The fetcher holds no view state: it reads and stores the slot's playback through the
/// callbacks it is given.

import type { AudioPlayback } from "../../contract";
import { adoptPlayback, recordingOf, type PlaybackFetchOutcome, type PlaybackState, type Recording } from "./playback";

/// The key whose every change (while reading is allowed) asks for one fetch: the draft, whether a
/// read-aloud run is pending, and — only while a recording of the current text is known — the
/// synced text, so each newly synced text checks whether the service still has its recording.
export function playbackFetchKey(serverId: number, readAloudPending: boolean, phase: PlaybackState["phase"], syncedText: string): string {
  return [serverId, readAloudPending ? "run" : "idle", phase === "ready" ? syncedText : ""].join("|");
}

export interface PlaybackFetcherPorts {
  /// The stored recording, or null when the service has none of the current text.
  load(): Promise<AudioPlayback | null>;
  read(): PlaybackState;
  store(next: PlaybackState): void;
  now(): number;
  /// The plain-http origin recordings may also come from (a development build's service).
  localOrigin?: string | null;
}

export interface PlaybackFetcher {
  /// Fetches and stores the next playback state; answers the recording when it is `ready`.
  fetch(): Promise<Recording | null>;
  /// Drops the answer of a fetch still out: its view is gone.
  dispose(): void;
}

export function createPlaybackFetcher(ports: PlaybackFetcherPorts): PlaybackFetcher {
  let current: Promise<Recording | null> | null = null;
  let next: Promise<Recording | null> | null = null;
  let disposed = false;

  async function once(): Promise<Recording | null> {
    let outcome: PlaybackFetchOutcome;
    try {
      const playback = await ports.load();
      outcome = playback === null ? { kind: "not_found" } : { kind: "recording", playback };
    } catch {
      // Every failure other than "not found" reads the same: the table keeps a known
      // recording playable and otherwise shows the could-not-open sentence.
      outcome = { kind: "failed" };
    }
    if (disposed) return null;
    const adopted = adoptPlayback(ports.read(), outcome, ports.now(), ports.localOrigin ?? null);
    ports.store(adopted);
    return adopted.phase === "ready" ? adopted.recording : null;
  }

  const fetcher: PlaybackFetcher = {
    fetch() {
      if (disposed) return Promise.resolve(recordingOf(ports.read()));
      if (current === null) {
        current = once().finally(() => {
          current = null;
        });
        return current;
      }
      // One fetch at a time, but an ask while one is out is never lost: the answer out may
      // predate what the ask is for (a reading that finished meanwhile). All such asks share one
      // fetch made right after it.
      next ??= current.then(() => {
        next = null;
        return fetcher.fetch();
      });
      return next;
    },
    dispose() {
      disposed = true;
    },
  };
  return fetcher;
}
