/// Read-aloud: the recording's state per draft, its fetch, and the section that plays it.

export { AudioPlayerContext, createHtmlAudioPlayer, type AudioPlayer, type AudioPlayerEvents, type AudioPlayerFactory } from "./audioPlayer";
export { adoptPlayback, isPlayableUrl, NO_PLAYBACK, recordingOf, type PlaybackFetchOutcome, type PlaybackState, type Recording } from "./playback";
export { createPlaybackFetcher, playbackFetchKey, type PlaybackFetcher, type PlaybackFetcherPorts } from "./playbackFetch";
export { READING_FAILED, ReadAloudSection, type ReadAloudSectionProps } from "./ReadAloudSection";
export { ReadingTransport, type ReadingTransportProps } from "./ReadingTransport";
export { clockText, effectiveDuration, fillPercent, needsRenewal, RENEW_MARGIN_MS, seekForFraction, seekForKey, SEEK_STEP_SEC } from "./transportRules";
