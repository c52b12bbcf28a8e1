/// The player of one recording: play and pause, a position track that seeks, and the clock.

import { useContext, useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { AudioPlayerContext, type AudioPlayer } from "./audioPlayer";
import { isPlayableUrl, type Recording } from "./playback";
import { clampPosition, clockText, effectiveDuration, fillPercent, needsRenewal, seekForFraction, seekForKey } from "./transportRules";

export interface ReadingTransportProps {
  recording: Recording;
  /// A fresh recording of the same reading, or null when the service has none.
  renew: () => Promise<Recording | null>;
  /// The recording could not be played.
  onError: () => void;
  /// The clock in milliseconds; the system clock when absent.
  now?: () => number;
  /// The plain-http origin a renewed address may also lie on (a development build's service).
  localOrigin?: string | null;
}

/// The same reading of the same text, wherever it is served from.
function sameReading(a: Recording, b: Recording): boolean {
  return a.durationSec === b.durationSec && (a.url === b.url || a.bodyHash === b.bodyHash);
}

/// Plays one recording through the player of `AudioPlayerContext`, renewing a lapsing address.
export function ReadingTransport({ recording, renew, onError, now = Date.now, localOrigin = null }: ReadingTransportProps) {
  const createPlayer = useContext(AudioPlayerContext);
  const [player] = useState<AudioPlayer>(createPlayer);
  const [playing, setPlaying] = useState(false);
  const [position, setPosition] = useState(0);
  const [mediaDuration, setMediaDuration] = useState<number | null>(null);
  const positionRef = useRef(0);
  positionRef.current = position;
  const onErrorRef = useRef(onError);
  onErrorRef.current = onError;
  // The recording the media holds.
  const loaded = useRef<Recording | null>(null);
  // The renewed recording comes back down as a prop while the renewal is still settling; it is
  // the same reading at a new address, so it must not reset the position the writer is at.
  const renewing = useRef(false);

  useEffect(() => {
    const stop = player.listen({
      play: () => setPlaying(true),
      pause: () => setPlaying(false),
      ended: () => {
        player.pause();
        player.seek(0);
        setPlaying(false);
        setPosition(0);
      },
      timeUpdate: (at) => setPosition(at),
      durationKnown: (duration) => setMediaDuration(Number.isFinite(duration) && duration > 0 ? duration : null),
      error: () => onErrorRef.current(),
    });
    return () => {
      stop();
      player.release();
      // A released player holds no address: one mounted again must load it afresh.
      loaded.current = null;
    };
  }, [player]);

  useEffect(() => {
    const held = loaded.current;
    if (renewing.current) return;
    // The same reading at a new address (each fetch signs a fresh one) keeps playing where it
    // is; the new address is taken at the next press of play.
    if (held !== null && sameReading(held, recording)) return;
    loaded.current = recording;
    player.load(recording.url);
    setPlaying(false);
    setPosition(0);
    setMediaDuration(null);
  }, [player, recording]);

  const duration = effectiveDuration(recording.durationSec, mediaDuration);

  const seek = (to: number) => {
    player.seek(to);
    setPosition(to);
  };

  const toggle = async () => {
    // A press while the address is being renewed would start the lapsing one.
    if (renewing.current) return;
    if (playing) {
      player.pause();
      return;
    }
    const held = loaded.current;
    if (held !== null && held.url !== recording.url && !needsRenewal(recording.expiresAt, now())) {
      loaded.current = recording;
      player.load(recording.url);
      player.seek(positionRef.current);
    } else if (needsRenewal(recording.expiresAt, now())) {
      const at = positionRef.current;
      renewing.current = true;
      let fresh: Recording | null;
      try {
        fresh = await renew();
      } finally {
        renewing.current = false;
      }
      if (fresh === null || !isPlayableUrl(fresh.url, localOrigin)) {
        onError();
        return;
      }
      loaded.current = fresh;
      player.load(fresh.url);
      player.seek(at);
    }
    try {
      await player.play();
    } catch {
      // A refused start (no codec, autoplay policy, a dead address) is shown as the section's
      // could-not-open sentence.
      onError();
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const to = seekForKey(event.key, position, duration);
    if (to === null) return;
    event.preventDefault();
    seek(to);
  };

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    const fraction = (event.clientX - box.left) / box.width;
    if (Number.isFinite(fraction)) seek(seekForFraction(fraction, duration));
  };

  const fill = `${fillPercent(position, duration)}%`;
  const shown = clampPosition(position, duration);
  return (
    <div className="reading-transport">
      <button
        type="button"
        className="reading-transport__play"
        aria-label={playing ? "Pause reading" : "Play reading"}
        onClick={() => void toggle()}
      >
        <span aria-hidden="true">{playing ? "❚❚" : "▶"}</span>
      </button>
      <div
        className="reading-transport__track"
        role="slider"
        tabIndex={0}
        aria-label="Reading position"
        aria-valuemin={0}
        aria-valuemax={Math.round(duration)}
        aria-valuenow={Math.round(shown)}
        aria-valuetext={`${clockText(shown)} of ${clockText(duration)}`}
        onKeyDown={onKeyDown}
        onPointerDown={onPointerDown}
      >
        <span className="reading-transport__fill" style={{ width: fill }} />
        <span className="reading-transport__handle" style={{ left: fill }} />
      </div>
      <span className="reading-transport__clock">{`${clockText(position)} / ${clockText(duration)}`}</span>
      <span className="visually-hidden" aria-live="polite">
        {playing ? "Playing the reading." : ""}
      </span>
    </div>
  );
}
