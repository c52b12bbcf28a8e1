import { describe, expect, it } from "vitest";
import { audioPlayback } from "../reports/testing/samples";
import { adoptPlayback, NO_PLAYBACK, type PlaybackFetchOutcome, type PlaybackState, type Recording } from "./playback";
import { createPlaybackFetcher, playbackFetchKey } from "./playbackFetch";

const NOW = 1_000_000;
const OLD: Recording = { url: "https://audio.example/old.mp3", durationSec: 30, bodyHash: "old", expiresAt: 5 };
const FRESH: Recording = { url: "https://audio.example/reading.mp3", durationSec: 42, bodyHash: "hash-1", expiresAt: NOW + 600_000 };

const found: PlaybackFetchOutcome = { kind: "recording", playback: audioPlayback() };
const plainHttp: PlaybackFetchOutcome = { kind: "recording", playback: audioPlayback("http://audio.example/reading.mp3") };
const notFound: PlaybackFetchOutcome = { kind: "not_found" };
const failed: PlaybackFetchOutcome = { kind: "failed" };

describe("adoptPlayback", () => {
  const ready: PlaybackState = { phase: "ready", recording: OLD };
  const changed: PlaybackState = { phase: "changed", recording: OLD };
  const error: PlaybackState = { phase: "error" };

  it.each<[string, PlaybackState, PlaybackFetchOutcome, PlaybackState]>([
    ["none + recording", NO_PLAYBACK, found, { phase: "ready", recording: FRESH }],
    ["changed + recording", changed, found, { phase: "ready", recording: FRESH }],
    ["ready + http address", ready, plainHttp, error],
    ["none + http address", NO_PLAYBACK, plainHttp, error],
    ["ready + not found", ready, notFound, changed],
    ["changed + not found", changed, notFound, changed],
    ["none + not found", NO_PLAYBACK, notFound, NO_PLAYBACK],
    ["error + not found", error, notFound, NO_PLAYBACK],
    ["ready + failure", ready, failed, ready],
    ["changed + failure", changed, failed, changed],
    ["none + failure", NO_PLAYBACK, failed, error],
  ])("%s", (_name, previous, outcome, next) => {
    expect(adoptPlayback(previous, outcome, NOW)).toEqual(next);
  });

  // A development build also plays from its own plain-http service (the stand-in); nothing else
  // on plain http, and no look-alike of that origin, passes.
  it.each<[string, string, string | null, PlaybackState["phase"]]>([
    ["the development service", "http://localhost:3022/media/audio/7.wav", "http://localhost:3022", "ready"],
    ["https beside a development origin", "https://audio.example/reading.mp3", "http://localhost:3022", "ready"],
    ["another port", "http://localhost:3023/media/audio/7.wav", "http://localhost:3022", "error"],
    ["another host", "http://127.0.0.1:3022/media/audio/7.wav", "http://localhost:3022", "error"],
    ["credentials before the host", "http://localhost:3022@evil.example/a.wav", "http://localhost:3022", "error"],
    ["no development origin", "http://localhost:3022/media/audio/7.wav", null, "error"],
  ])("an address on %s", (_name, url, localOrigin, phase) => {
    const outcome: PlaybackFetchOutcome = { kind: "recording", playback: audioPlayback(url) };
    expect(adoptPlayback(NO_PLAYBACK, outcome, NOW, localOrigin).phase).toBe(phase);
  });

  it("refuses an address that does not parse", () => {
    const garbled: PlaybackFetchOutcome = { kind: "recording", playback: { ...audioPlayback(), url: "https//nope" } };
    expect(adoptPlayback(NO_PLAYBACK, garbled, NOW)).toEqual({ phase: "error" });
  });
});

describe("playbackFetchKey", () => {
  it("carries the synced text only while a recording of it is ready", () => {
    expect(playbackFetchKey(7, false, "ready", "3:words")).toBe("7|idle|3:words");
    expect(playbackFetchKey(7, true, "changed", "3:words")).toBe("7|run|");
    expect(playbackFetchKey(7, false, "none", "3:words")).toBe("7|idle|");
  });
});

describe("createPlaybackFetcher", () => {
  function setup(initial: PlaybackState = NO_PLAYBACK) {
    let state = initial;
    const answers: { resolve: (value: unknown) => void; reject: (error: unknown) => void }[] = [];
    const fetcher = createPlaybackFetcher({
      load: () => new Promise((resolve, reject) => answers.push({ resolve: resolve as (value: unknown) => void, reject })),
      read: () => state,
      store: (next) => (state = next),
      now: () => NOW,
    });
    return { fetcher, answers, state: () => state };
  }

  it("runs one fetch at a time; asks made meanwhile share one fetch made right after it", async () => {
    const { fetcher, answers, state } = setup({ phase: "changed", recording: OLD });
    const first = fetcher.fetch();
    const second = fetcher.fetch();
    const third = fetcher.fetch();
    expect(answers).toHaveLength(1);
    answers[0]?.resolve(null);
    await expect(first).resolves.toBeNull();
    await Promise.resolve();
    expect(answers).toHaveLength(2);
    answers[1]?.resolve(audioPlayback());
    await expect(second).resolves.toEqual(FRESH);
    await expect(third).resolves.toEqual(FRESH);
    expect(answers).toHaveLength(2);
    expect(state()).toEqual({ phase: "ready", recording: FRESH });
  });

  it("answers none when the stored phase is not ready", async () => {
    const { fetcher, answers, state } = setup({ phase: "ready", recording: OLD });
    const renewal = fetcher.fetch();
    answers[0]?.resolve(null);
    await expect(renewal).resolves.toBeNull();
    expect(state()).toEqual({ phase: "changed", recording: OLD });
    const failing = fetcher.fetch();
    answers[1]?.reject(new Error("network"));
    await expect(failing).resolves.toBeNull();
    expect(state()).toEqual({ phase: "changed", recording: OLD });
  });

  it("drops the answer of a fetch whose view has gone", async () => {
    const { fetcher, answers, state } = setup();
    const out = fetcher.fetch();
    fetcher.dispose();
    answers[0]?.resolve(audioPlayback());
    await expect(out).resolves.toBeNull();
    expect(state()).toBe(NO_PLAYBACK);
  });
});
