/// The per-draft buffer between the editor and the engine. It holds the latest typed title and
/// body, commits them 400 ms after the last change (at most 2,000 ms after the first unsent
/// one), refuses while read-only or over the body limit, and retries failed commits.
///
///   typed ──▶ pending ──timer──▶ commit ──ok──▶ idle
///               ▲                   │
///               └──── retry (2 s) ◀─┴─ false / throws
///
/// Several commits may be in flight at once; each carries the words held when it started, and
/// the engine applies them in call order.

import { BODY_LIMITS, docToText, type DocJson, type DocumentKind } from "../contract";
import { COMMIT_DEBOUNCE_MS, COMMIT_MAX_WAIT_MS, commitDelay } from "./commitDelay";
import type { EditorCommit, EditorRefusal } from "./editorCommit";
import { platformScheduler, type EditorScheduler, type TimerHandle } from "./editorScheduler";

export type EditorControllerOptions = {
  localId: string;
  kind: DocumentKind;
  /// Body length limit; the kind's limit when absent.
  bodyLimit?: number;
  title: string;
  contentJson: DocJson;
  readOnly: boolean;
  /// Writes the words into the engine. A result of exactly false means they were not written
  /// and the commit is to be retried.
  commit: (commit: EditorCommit) => Promise<unknown>;
  onPendingChange?: (pending: boolean) => void;
  onCommittingChange?: (committing: boolean) => void;
  onRefused?: (reason: EditorRefusal) => void;
  debounceMs?: number;
  maxWaitMs?: number;
  scheduler?: EditorScheduler;
  now?: () => number;
};

export interface EditorController {
  readonly localId: string;
  typedTitle(title: string): void;
  typedBody(contentJson: DocJson): void;
  /// Replaces the held words with the stored ones without committing them.
  seed(words: { title?: string; contentJson?: DocJson }): void;
  setReadOnly(readOnly: boolean, options?: { handOverFirst?: boolean }): Promise<void>;
  setTrimming(trimming: boolean): void;
  /// The account changed the body limit: words held as too long go out once it admits them.
  setBodyLimit(limit: number): void;
  /// Commits at once; rejects only when the commit operation throws.
  commitNow(): Promise<void>;
  pending(): boolean;
  committing(): boolean;
  /// Resolves once no commit is in flight.
  settled(): Promise<void>;
  dispose(): void;
  revive(): void;
  isDisposed(): boolean;
}

type CommitPermissions = { evenOverLimit?: boolean; owed?: boolean };

const HAND_OVER: CommitPermissions = { evenOverLimit: true, owed: true };

/// Creates the controller of one open draft. All options but the body limit are fixed at creation.
export function createEditorController(options: EditorControllerOptions): EditorController {
  const localId = options.localId;
  let bodyLimit = options.bodyLimit ?? BODY_LIMITS[options.kind];
  const debounceMs = options.debounceMs ?? COMMIT_DEBOUNCE_MS;
  const maxWaitMs = options.maxWaitMs ?? COMMIT_MAX_WAIT_MS;
  const scheduler = options.scheduler ?? platformScheduler;
  const now = options.now ?? (() => Date.now());

  let title = options.title;
  let body = options.contentJson;
  let pending = false;
  let firstChangeAt = 0;
  let timer: TimerHandle | null = null;
  let disposed = false;
  let inFlight = 0;
  let readOnly = options.readOnly;
  let owed = false;
  let trimming = false;
  let waiters: Array<() => void> = [];

  function setPending(value: boolean): void {
    if (pending === value) return;
    pending = value;
    options.onPendingChange?.(value);
  }

  function cancelTimer(): void {
    if (timer === null) return;
    scheduler.clearTimeout(timer);
    timer = null;
  }

  function arm(ms: number, run: () => Promise<void>): void {
    cancelTimer();
    timer = scheduler.setTimeout(() => {
      timer = null;
      // A failed timed commit has already armed its retry, and a timer has no caller to tell.
      run().catch(() => undefined);
    }, ms);
  }

  function startRun(): void {
    if (!pending) {
      firstChangeAt = now();
      setPending(true);
    }
  }

  function noteChange(): void {
    startRun();
    arm(commitDelay(now(), firstChangeAt, debounceMs, maxWaitMs), () => runCommit({}));
  }

  function handOverOwed(): boolean {
    return readOnly && owed;
  }

  function scheduleRetry(): void {
    if (disposed || (readOnly && !owed)) return;
    startRun();
    arm(maxWaitMs, () => runCommit(handOverOwed() ? HAND_OVER : {}));
  }

  function countOut(): void {
    inFlight -= 1;
    if (inFlight > 0) return;
    options.onCommittingChange?.(false);
    const released = waiters;
    waiters = [];
    for (const release of released) release();
  }

  async function runCommit(permissions: CommitPermissions): Promise<void> {
    cancelTimer();
    if (disposed || !pending) return;
    if (readOnly && !permissions.owed) {
      setPending(false);
      options.onRefused?.("read_only");
      return;
    }
    const mayPassLimit = permissions.evenOverLimit === true || trimming;
    const overLimit = docToText(body).length > bodyLimit;
    if (overLimit && !mayPassLimit) {
      options.onRefused?.("too_long");
      return;
    }
    inFlight += 1;
    if (inFlight === 1) options.onCommittingChange?.(true);
    setPending(false);
    const record: EditorCommit = { localId, title, contentJson: body, ...(overLimit ? { overLimitOwed: true } : {}) };
    try {
      const result = await options.commit(record);
      if (result === false) scheduleRetry();
    } catch (error) {
      scheduleRetry();
      throw error;
    } finally {
      countOut();
    }
  }

  function acceptTyping(): boolean {
    if (disposed) {
      options.onRefused?.("disposed");
      return false;
    }
    if (readOnly) {
      options.onRefused?.("read_only");
      return false;
    }
    return true;
  }

  return {
    localId,
    typedTitle(next) {
      if (!acceptTyping()) return;
      title = next;
      noteChange();
    },
    typedBody(next) {
      if (!acceptTyping()) return;
      body = next;
      noteChange();
    },
    seed(words) {
      if (disposed) return;
      if (words.title !== undefined) title = words.title;
      if (words.contentJson !== undefined) body = words.contentJson;
    },
    setReadOnly(next, setOptions) {
      if (next === readOnly) return Promise.resolve();
      const handOverFirst = next && setOptions?.handOverFirst === true;
      // Started while still writable, so the words typed so far pass both checks.
      const handOver = handOverFirst ? runCommit({ evenOverLimit: true }) : null;
      readOnly = next;
      owed = handOverFirst;
      if (next) {
        cancelTimer();
        setPending(false);
      }
      return handOver ?? Promise.resolve();
    },
    setTrimming(next) {
      trimming = next;
    },
    setBodyLimit(next) {
      if (next === bodyLimit) return;
      bodyLimit = next;
      // A refusal left the words pending with nothing armed; an armed timer checks the new
      // limit when it fires.
      if (pending && timer === null && !disposed) arm(commitDelay(now(), firstChangeAt, debounceMs, maxWaitMs), () => runCommit({}));
    },
    commitNow() {
      return runCommit(handOverOwed() ? HAND_OVER : {});
    },
    pending: () => pending,
    committing: () => inFlight > 0,
    settled() {
      if (inFlight === 0) return Promise.resolve();
      return new Promise<void>((resolve) => waiters.push(resolve));
    },
    dispose() {
      cancelTimer();
      disposed = true;
    },
    revive() {
      disposed = false;
    },
    isDisposed: () => disposed,
  };
}
