/// The player the reading transport drives, and the real one over an `HTMLAudioElement`.

import { createContext } from "react";

export interface AudioPlayerEvents {
  play(): void;
  pause(): void;
  ended(): void;
  timeUpdate(position: number): void;
  durationKnown(duration: number): void;
  error(): void;
}

/// One media element as the transport needs it.
export interface AudioPlayer {
  /// Loads an address; nothing is fetched before `play`.
  load(url: string): void;
  play(): Promise<void>;
  pause(): void;
  seek(position: number): void;
  /// Routes the media's events; the answer stops them.
  listen(events: AudioPlayerEvents): () => void;
  /// Stops playback and lets the media go.
  release(): void;
}

export type AudioPlayerFactory = () => AudioPlayer;

/// A player over a detached audio element.
export function createHtmlAudioPlayer(): AudioPlayer {
  const media = new Audio();
  // A recording is only fetched when the writer presses play.
  media.preload = "none";
  return {
    load(url) {
      media.pause();
      media.src = url;
    },
    play: () => media.play(),
    pause: () => media.pause(),
    seek(position) {
      media.currentTime = position;
    },
    listen(events) {
      const handlers: [string, () => void][] = [
        ["play", () => events.play()],
        ["pause", () => events.pause()],
        ["ended", () => events.ended()],
        ["timeupdate", () => events.timeUpdate(media.currentTime)],
        ["durationchange", () => events.durationKnown(media.duration)],
        ["loadedmetadata", () => events.durationKnown(media.duration)],
        ["error", () => events.error()],
      ];
      for (const [name, handler] of handlers) media.addEventListener(name, handler);
      return () => {
        for (const [name, handler] of handlers) media.removeEventListener(name, handler);
      };
    },
    release() {
      media.pause();
      media.removeAttribute("src");
      media.load();
    },
  };
}

/// The factory of the players the transport uses; tests hand in a fake.
export const AudioPlayerContext = createContext<AudioPlayerFactory>(createHtmlAudioPlayer);
