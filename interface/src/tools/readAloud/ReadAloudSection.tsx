/// The read-aloud section of the reports tab: asks the service for a reading of the draft,
/// fetches the stored recording whenever the fetch key changes, and plays it.

import { useEffect, useRef, useState } from "react";
import type { CapabilityState } from "../../session";
import { useDeskTools } from "../desk";
import type { Gate } from "../reports/gates";
import { useReports } from "../reports/useReports";
import { localMediaOrigin } from "./mediaOrigin";
import { recordingOf, type Recording } from "./playback";
import { createPlaybackFetcher, playbackFetchKey, type PlaybackFetcher } from "./playbackFetch";
import { ReadingTransport } from "./ReadingTransport";

export const READING_FAILED = "The reading could not be opened — try again in a moment.";

export interface ReadAloudSectionProps {
  serverId: number;
  /// The `read_aloud` capability.
  capability: CapabilityState;
  gate: Gate;
  /// Online, the capability available, the draft on the service and not in conflict.
  mayRead: boolean;
  /// The draft's `serverRev`, ":" and its plain body.
  syncedText: string;
  /// The clock in milliseconds; the system clock when absent.
  now?: () => number;
  /// The plain-http origin recordings may also be played from; the build's own when absent.
  localOrigin?: string | null;
}

/// Mount one per draft (keyed by its server id): a fetch still out for another draft is dropped
/// with the section that asked for it.
export function ReadAloudSection({
  serverId,
  capability,
  gate,
  mayRead,
  syncedText,
  now = Date.now,
  localOrigin = localMediaOrigin(),
}: ReadAloudSectionProps) {
  const reports = useReports();
  const tools = useDeskTools();
  const { playback, pending } = reports.state;
  const reading = pending?.kind === "read-aloud";
  const [transportError, setTransportError] = useState(false);
  const [announce, setAnnounce] = useState(false);

  const live = useRef({ reports, tools, serverId, now });
  live.current = { reports, tools, serverId, now };
  // The fetcher reads the playback it last stored, not the render's, so two answers in a row
  // each build on the one before.
  const playbackRef = useRef(playback);
  playbackRef.current = playback;
  const fetcher = useRef<PlaybackFetcher | null>(null);

  useEffect(() => {
    const made = createPlaybackFetcher({
      load: () => live.current.tools.getAudioPlayback(live.current.serverId),
      read: () => playbackRef.current,
      store: (next) => {
        playbackRef.current = next;
        live.current.reports.setPlayback(next);
      },
      now: () => live.current.now(),
      localOrigin,
    });
    fetcher.current = made;
    return () => made.dispose();
  }, []);

  const key = playbackFetchKey(serverId, reading, playback.phase, syncedText);
  // A fetch's own answer moves the phase and with it the key; that asks about the very text the
  // answer is about, so it is not asked again.
  const fetchedFor = useRef<string | null>(null);
  useEffect(() => {
    if (!mayRead) {
      fetchedFor.current = null;
      return;
    }
    const asked = `${serverId}|${reading}|${syncedText}`;
    if (fetchedFor.current === asked) return;
    fetchedFor.current = asked;
    void fetcher.current?.fetch();
  }, [key, mayRead]);

  const phase = playback.phase;
  const previousPhase = useRef(phase);
  useEffect(() => {
    if (phase !== "ready") setAnnounce(false);
    else if (previousPhase.current !== "ready") setAnnounce(true);
    previousPhase.current = phase;
  }, [phase]);

  const renew = async (): Promise<Recording | null> => (fetcher.current ? fetcher.current.fetch() : null);

  if (capability === "absent") {
    return (
      <section className="read-aloud" aria-label="Read-aloud">
        <p className="label read-aloud__eyebrow">Read-aloud</p>
        <p className="meta">Soon</p>
      </section>
    );
  }

  const recording = recordingOf(playback);
  const offerRun = phase === "changed" || recording === null || reading;
  const runLabel = reading ? "Preparing the reading…" : phase === "changed" ? "Text changed — read again" : "Read aloud";
  return (
    <section className="read-aloud" aria-label="Read-aloud">
      <p className="label read-aloud__eyebrow">Read-aloud</p>
      {recording && (
        <div className="read-aloud__player">
          <ReadingTransport
            recording={recording}
            renew={renew}
            onError={() => setTransportError(true)}
            now={now}
            localOrigin={localOrigin}
          />
          <p className="meta read-aloud__caption">Play reading</p>
        </div>
      )}
      {offerRun && (
        <button
          type="button"
          className="btn btn--small read-aloud__run"
          disabled={reading || gate.disabled}
          aria-busy={reading || undefined}
          onClick={() => {
            setTransportError(false);
            void reports.readAloud();
          }}
        >
          {reading && <span className="busy" aria-hidden="true" />}
          {runLabel}
        </button>
      )}
      {gate.reason && <p className="meta read-aloud__reason">{gate.reason}</p>}
      {(phase === "error" || transportError) && <p className="error-line read-aloud__error">{READING_FAILED}</p>}
      <span className="visually-hidden" aria-live="polite">
        {announce ? "The reading is ready." : ""}
      </span>
    </section>
  );
}
