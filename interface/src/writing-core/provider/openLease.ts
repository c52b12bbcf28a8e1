/// A view's claim that a draft is open. While any claim is held the engine keeps a gone draft
/// listed and never prunes it; the last release lets a pending keep finish.

export interface OpenLease {
  readonly localId: string;
  /// The first call releases; later calls do nothing.
  release(): void;
  /// Waits for `settled`, whatever its outcome, then releases.
  releaseAfter(settled: Promise<unknown>): Promise<void>;
  released(): boolean;
}

export interface OpenCounter {
  registerOpen(localId: string): void;
  releaseOpen(localId: string): void;
}

/// Registers the draft as open at once. Without an engine the lease registers nothing, so a
/// view mounted before the library is ready can still hold and release one.
export function openLease(engine: OpenCounter | null, localId: string): OpenLease {
  engine?.registerOpen(localId);
  let done = false;
  const release = () => {
    if (done) return;
    done = true;
    engine?.releaseOpen(localId);
  };
  return {
    localId,
    release,
    releaseAfter: async (settled) => {
      // The lease outlives the work it guards, whether that work succeeded or not.
      await settled.then(
        () => undefined,
        () => undefined,
      );
      release();
    },
    released: () => done,
  };
}
