/// A player that records what the transport asked of it and lets the test fire media events.

import type { AudioPlayer, AudioPlayerEvents } from "../audioPlayer";

export class FakePlayer implements AudioPlayer {
  readonly trace: string[] = [];
  /// Makes the next `play` fail, as a media start the web view refuses.
  refuseNextPlay = false;
  private events: AudioPlayerEvents | null = null;

  load(url: string): void {
    this.trace.push(`load:${url}`);
  }

  play(): Promise<void> {
    this.trace.push("play");
    if (this.refuseNextPlay) {
      this.refuseNextPlay = false;
      return Promise.reject(new Error("NotAllowedError"));
    }
    this.events?.play();
    return Promise.resolve();
  }

  pause(): void {
    this.trace.push("pause");
    this.events?.pause();
  }

  seek(position: number): void {
    this.trace.push(`seek:${position}`);
  }

  listen(events: AudioPlayerEvents): () => void {
    this.events = events;
    return () => {
      if (this.events === events) this.events = null;
    };
  }

  release(): void {
    this.trace.push("release");
  }

  /// Fires a media event as the element would.
  get fire(): AudioPlayerEvents {
    if (this.events === null) throw new Error("nothing listens to the player");
    return this.events;
  }
}
