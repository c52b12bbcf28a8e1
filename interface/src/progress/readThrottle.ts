/// A single-flight reader with a minimum interval between reads, shared by the progress region
/// and the writer's arc. Reads follow the engine's pulls, which can come in bursts; the throttle
/// keeps those bursts from turning into a burst of service calls.

export const READ_MIN_INTERVAL_MS = 30_000;

export interface ReadThrottleOptions {
  /// Milliseconds; the system clock when absent.
  clock?: () => number;
  minIntervalMs?: number;
}

export interface ReadThrottle {
  /// Runs `fn` unless a read is in flight or, when not forced, one started less than the
  /// minimum interval ago. A forced call during a read queues `fn` to run right after it (a
  /// later forced call replaces an earlier queued one). Answers the completion of the read that
  /// runs or is in flight; that completion settles only once any queued read has ended too, so a
  /// forced caller sees the state its read left. A failure of `fn` rejects the completion of the
  /// call that started it. A queued read's own failure is not passed on: its callers hold the
  /// completion of the read it followed, so `fn` records its own outcome.
  read(force: boolean, fn: () => Promise<void>): Promise<void>;
}

export function createReadThrottle(options: ReadThrottleOptions = {}): ReadThrottle {
  const clock = options.clock ?? Date.now;
  const minIntervalMs = options.minIntervalMs ?? READ_MIN_INTERVAL_MS;
  let inFlight: Promise<void> | null = null;
  let queued: (() => Promise<void>) | null = null;
  let lastStart = Number.NEGATIVE_INFINITY;

  async function finish(fn: () => Promise<void>): Promise<void> {
    let failure: { error: unknown } | null = null;
    try {
      await fn();
    } catch (error) {
      failure = { error };
    }
    inFlight = null;
    const next = queued;
    queued = null;
    if (next) await start(next).then(ignoreQueuedOutcome, ignoreQueuedOutcome);
    if (failure) throw failure.error;
  }

  function start(fn: () => Promise<void>): Promise<void> {
    lastStart = clock();
    const completion = finish(fn);
    inFlight = completion;
    return completion;
  }

  return {
    read(force, fn) {
      if (inFlight) {
        if (force) queued = fn;
        return inFlight;
      }
      if (!force && clock() - lastStart < minIntervalMs) return Promise.resolve();
      return start(fn);
    },
  };
}

/// The queued read's function has recorded its outcome; only its end matters here.
function ignoreQueuedOutcome(): void {}
