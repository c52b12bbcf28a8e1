/// When the poem analysis runs: one run in flight, only the newest request waiting behind it, a
/// quiet delay after the saved words change, and no repeat of a signature that already ran.
///
///   idle ──schedule(s)──▶ armed ──1,200 ms──▶ request(s) ──▶ running(s) ──settles──▶ idle
///                                    runNow(s) ─┘          request while running ─▶ queued (newest wins)
///
/// A failed run is not repeated for the same signature until something forces it or the
/// signature changes. A run saves the writer's latest words before it asks, so it may answer for
/// newer words than the signature it was started with; it then names them, and they count as done
/// too, so the change its own save made does not run it again.

export const ANALYSIS_DELAY_MS = 1_200;

export type RunOutcome = boolean | string;

export type AnalysisRunnerOptions = {
  /// Runs the analysis for a signature: false when it failed; true when it succeeded; when it
  /// succeeded for words saved since, their signature.
  run: (signature: string) => Promise<RunOutcome>;
  delayMs?: number;
  setTimer: (callback: () => void, ms: number) => unknown;
  clearTimer: (handle: unknown) => void;
};

export type AnalysisRunner = {
  schedule(signature: string): void;
  runNow(signature: string): void;
  busy(): boolean;
  cancel(): void;
};

export function createAnalysisRunner(options: AnalysisRunnerOptions): AnalysisRunner {
  const delayMs = options.delayMs ?? ANALYSIS_DELAY_MS;
  let timer: { handle: unknown } | null = null;
  let inFlight: string | null = null;
  let queued: { signature: string; forced: boolean } | null = null;
  let done: string | null = null;
  let generation = 0;

  function clearTimer(): void {
    if (timer === null) return;
    options.clearTimer(timer.handle);
    timer = null;
  }

  function attempt(signature: string): Promise<RunOutcome> {
    try {
      return options.run(signature);
    } catch (error) {
      return Promise.reject(error);
    }
  }

  function start(signature: string): void {
    const started = generation;
    inFlight = signature;
    attempt(signature)
      .then(
        (outcome) => (outcome === true ? signature : typeof outcome === "string" ? outcome : null),
        // The caller keeps the failure it cares about (the refusal); to the runner a rejected run
        // is simply one that did not succeed.
        () => null,
      )
      .then((covered) => {
        if (started !== generation) return;
        inFlight = null;
        if (covered !== null) done = covered;
        const next = queued;
        queued = null;
        if (next !== null && (next.forced || next.signature !== done)) start(next.signature);
      });
  }

  function request(signature: string, forced: boolean): void {
    if (!forced && signature === done && inFlight === null) return;
    if (!forced && signature === inFlight) return;
    if (inFlight !== null) {
      queued = { signature, forced };
      return;
    }
    start(signature);
  }

  return {
    schedule(signature) {
      if (signature === done && inFlight === null) return;
      clearTimer();
      const handle = options.setTimer(() => {
        timer = null;
        request(signature, false);
      }, delayMs);
      timer = { handle };
    },
    runNow(signature) {
      clearTimer();
      request(signature, true);
    },
    busy: () => inFlight !== null,
    cancel() {
      clearTimer();
      generation += 1;
      inFlight = null;
      queued = null;
      done = null;
    },
  };
}
