/// The close flow: save what can be saved, in a fixed order under a time budget, then let the
/// window go. The saving work races a timer; when the timer wins, the work is left running
/// (its operations are already durable in the library file and go out at the next start).
/// Words this device could not store are not durable anywhere: the flow may ask the writer
/// before the window goes.

export interface CloseFlowOptions {
  beforeClose: ReadonlyArray<() => Promise<unknown>>;
  flush: () => Promise<unknown>;
  persistPrefs: () => Promise<unknown>;
  destroy: () => Promise<unknown>;
  onSendTimedOut?: () => void;
  /// Asked once the saving work is over, before `destroy`: false keeps the window, and the
  /// flow ends there.
  mayClose?: () => Promise<boolean>;
  budgetMs?: number;
  setTimeoutImpl?: (fn: () => void, ms: number) => unknown;
  clearTimeoutImpl?: (handle: unknown) => void;
}

export const CLOSE_BUDGET_MS = 3000;

async function ignoringFailure(action: () => Promise<unknown>): Promise<void> {
  try {
    await action();
  } catch {
    // The window goes anyway: a failed step must not keep the writer from closing.
  }
}

/// Resolves once `destroy` has finished, or when `mayClose` kept the window; rejects only when
/// `destroy` itself fails.
export async function runCloseFlow(options: CloseFlowOptions): Promise<void> {
  const setTimer = options.setTimeoutImpl ?? ((fn, ms) => globalThis.setTimeout(fn, ms));
  const clearTimer =
    options.clearTimeoutImpl ?? ((handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>));

  const saving = (async () => {
    for (const hook of options.beforeClose) await ignoringFailure(hook);
    await ignoringFailure(options.flush);
    return "saved" as const;
  })();

  let timer: unknown = null;
  const budget = new Promise<"timed-out">((resolve) => {
    timer = setTimer(() => resolve("timed-out"), options.budgetMs ?? CLOSE_BUDGET_MS);
  });

  const first = await Promise.race([saving, budget]);
  clearTimer(timer);
  if (first === "timed-out") options.onSendTimedOut?.();

  await ignoringFailure(options.persistPrefs);
  if (options.mayClose && !(await options.mayClose())) return;
  await options.destroy();
}
