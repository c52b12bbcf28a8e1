/// The deadline of a JSON reply body. A service can send its status and headers and then stall;
/// without a deadline the call would wait for ever and everything queued behind it with it.
/// Streams (the workshop's event stream) and export bytes are read without one.

export interface DeadlineTimers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const pageTimers: DeadlineTimers = {
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof globalThis.setTimeout>),
};

/// A reply body that had not arrived in full when its deadline passed.
export class BodyDeadlineError extends Error {
  override readonly name = "BodyDeadlineError";

  constructor() {
    super("body_deadline");
  }
}

export interface BodyDeadline {
  ms: number;
  /// Ends the request, so the HTTP facility stops reading a body nobody waits for.
  abort: () => void;
  timers?: DeadlineTimers;
}

/// Reads the whole reply text within the deadline. Past it the request is aborted and the read
/// fails with `BodyDeadlineError`, whatever the facility does with the abort; a read that fails
/// on its own before then passes its own error on.
export function readTextWithin(reply: { text(): Promise<string> }, deadline: BodyDeadline): Promise<string> {
  const timers = deadline.timers ?? pageTimers;
  return new Promise<string>((resolve, reject) => {
    let settled = false;
    const timer = timers.setTimeout(() => {
      if (settled) return;
      settled = true;
      deadline.abort();
      reject(new BodyDeadlineError());
    }, deadline.ms);
    reply.text().then(
      (text) => {
        if (settled) return;
        settled = true;
        timers.clearTimeout(timer);
        resolve(text);
      },
      (error: unknown) => {
        if (settled) return;
        settled = true;
        timers.clearTimeout(timer);
        reject(error);
      },
    );
  });
}
