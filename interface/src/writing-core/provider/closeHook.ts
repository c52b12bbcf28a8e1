/// The close-request hook the engine provider installs on the window once its engine is ready:
/// a focus listener, then the close runner, then the close-request listener, each only after
/// the one before it registered.

import type { BeforeCloseHook, CloseQuestion } from "./engineContext";
import type { CloseFlow, CloseTimers, ShellWindow } from "./engineServices";

export type CloseRunner = () => Promise<void>;

export interface CloseRunnerParts {
  closeFlow: CloseFlow;
  /// Read when the runner starts, so hooks registered since the install take part.
  beforeClose: () => readonly BeforeCloseHook[];
  flush: () => Promise<unknown>;
  /// Read when the runner starts: the preferences provider current at that moment.
  persistPrefs: () => Promise<unknown>;
  destroyWindow: () => Promise<void>;
  /// Drafts whose last edit this device could not store: their words are in memory only.
  unstoredDrafts: () => number;
  /// Read once the saving is over; without one the window goes as it always did.
  closeQuestion: () => CloseQuestion | null;
  record: (fields: { event: string } & Record<string, unknown>) => void;
  timers?: CloseTimers;
}

/// The window's close flow: hooks and engine flush under the default budget, preferences, the
/// writer's word when words are still unstored, then "app_background" and the window's end.
export function makeCloseRunner(parts: CloseRunnerParts): CloseRunner {
  return () =>
    parts.closeFlow({
      beforeClose: [...parts.beforeClose()],
      flush: parts.flush,
      persistPrefs: parts.persistPrefs,
      destroy: async () => {
        parts.record({ event: "app_background" });
        await parts.destroyWindow();
      },
      onSendTimedOut: () => parts.record({ event: "app_error", name: "close_send_timed_out", fatal: false, area: "sync" }),
      mayClose: async () => {
        const drafts = parts.unstoredDrafts();
        const ask = drafts > 0 ? parts.closeQuestion() : null;
        return ask === null ? true : ask(drafts);
      },
      ...(parts.timers ?? {}),
    });
}

/// Which registration failed: none, the focus listener (so no runner and no close listener
/// exist), or the close-request listener alone (the runner exists; the close button closes
/// natively).
export type CloseHookFailure = "none" | "focus" | "close";

/// The provider's hold on its listeners. `own` takes a listener's removal; once the provider
/// has gone, a listener that finishes registering is removed at once instead.
export interface ListenerOwner {
  live(): boolean;
  own(remove: () => void): void;
}

export interface CloseHookParts {
  onFocusGained: () => void;
  runner: CloseRunner;
  /// Called when the runner becomes the window's close runner.
  installRunner: (runner: CloseRunner) => void;
  /// A close flow started by the close button that failed: the window stays open.
  onCloseFailed: (failure: unknown) => void;
}

function removal(stop: () => Promise<void>): () => void {
  return () => {
    stop().catch((failure: unknown) => {
      // The host forgets a page's listeners when the page goes; nothing is left to undo here.
      console.warn("window listener removal failed", failure);
    });
  };
}

/// Registers the three steps in order. Resolves with the step that failed, or "none";
/// a provider that went away meanwhile stops the sequence, which also answers "none".
export async function installCloseHook(
  win: ShellWindow,
  owner: ListenerOwner,
  parts: CloseHookParts,
): Promise<CloseHookFailure> {
  let stopFocus: () => Promise<void>;
  try {
    stopFocus = await win.onFocusChanged((focused) => {
      if (focused) parts.onFocusGained();
    });
  } catch {
    return "focus";
  }
  if (!owner.live()) {
    removal(stopFocus)();
    return "none";
  }
  owner.own(removal(stopFocus));
  parts.installRunner(parts.runner);

  let stopClose: () => Promise<void>;
  try {
    stopClose = await win.onCloseRequested(() => {
      parts.runner().catch(parts.onCloseFailed);
    });
  } catch {
    return "close";
  }
  if (!owner.live()) {
    removal(stopClose)();
    return "none";
  }
  owner.own(removal(stopClose));
  return "none";
}
