/// The errors the library flows raise, each with a short code the screens map to a sentence.

export type LibraryFlowCode = "unsent_writing" | "needs_resolving" | "not_on_server" | "keep_unavailable" | "projects_not_served";

/// A flow stopped before (or instead of) its service call; `message` is the code itself.
export class LibraryFlowError extends Error {
  override readonly name: string = "LibraryFlowError";
  readonly code: LibraryFlowCode | "gone_forever";

  constructor(code: LibraryFlowCode | "gone_forever", options?: { cause?: unknown }) {
    super(code, options);
    this.code = code;
  }
}

/// A restore found that the service has destroyed the draft for good.
export class GoneForeverError extends LibraryFlowError {
  override readonly name = "GoneForeverError";
  /// A local copy still holds words the service never received.
  readonly keptLocalCopy: boolean;

  constructor(keptLocalCopy: boolean, options?: { cause?: unknown }) {
    super("gone_forever", options);
    this.keptLocalCopy = keptLocalCopy;
  }
}

export type KeepRefusedReason = "too_long" | "not_saved";

/// One side of a conflict cannot be kept.
export class KeepRefusedError extends Error {
  override readonly name = "KeepRefusedError";
  readonly reason: KeepRefusedReason;
  /// The length of the stored words when they are over the limit, else null.
  readonly measuredLength: number | null;

  constructor(reason: KeepRefusedReason, measuredLength: number | null = null, options?: { cause?: unknown }) {
    super(`keep_refused:${reason}`, options);
    this.reason = reason;
    this.measuredLength = measuredLength;
  }
}

