/// The update flow as the app shell uses it: automatic checks 30 s after mount and every 6 hours,
/// manual checks, and the restart that installs a downloaded update.

import { useCallback, useEffect, useReducer, useRef, useState } from "react";

import { appEnvironment } from "../../session/appEnvironment";
import { hostUpdateApi, type UpdateApi } from "./updateApi";
import { createUpdateController } from "./updateController";
import { INITIAL_UPDATER_PHASE, updaterStep, type UpdaterPhase } from "./updaterState";
import { updatesInBuild } from "./updatesInBuild";

export const FIRST_CHECK_DELAY_MS = 30_000;
export const CHECK_INTERVAL_MS = 21_600_000;

export interface UpdateScheduler {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const realScheduler: UpdateScheduler = {
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export interface UseUpdaterOptions {
  /// The preference `autoCheckUpdates`.
  autoCheck: boolean;
  /// The close flow run before installing; the latest one given is used.
  beforeInstall: () => Promise<unknown>;
  /// Read once per mount; defaults to the shell's updater and process facilities.
  api?: UpdateApi;
  /// Whether this build may check at all; defaults to the build's environment being production.
  enabled?: boolean;
  /// Must be stable across renders; defaults to the real timers.
  scheduler?: UpdateScheduler;
}

export interface UpdaterValue {
  state: UpdaterPhase;
  /// A manual check (the command "check-updates"); does nothing outside production builds.
  checkNow: () => void;
  /// "Restart to update".
  restart: () => Promise<void>;
  /// "Later".
  later: () => void;
  /// "Close" on the up-to-date or failure notice.
  dismiss: () => void;
}

export function useUpdater(options: UseUpdaterOptions): UpdaterValue {
  const { autoCheck, scheduler = realScheduler } = options;
  const [state, dispatch] = useReducer(updaterStep, INITIAL_UPDATER_PHASE);
  const [enabled] = useState(() => options.enabled ?? updatesInBuild(appEnvironment()));
  const [controller] = useState(() => createUpdateController(options.api ?? hostUpdateApi(), dispatch));
  const beforeInstall = useRef(options.beforeInstall);
  useEffect(() => {
    beforeInstall.current = options.beforeInstall;
  }, [options.beforeInstall]);

  useEffect(() => {
    if (!enabled || !autoCheck) return;
    // Both timers count from this start: the first check at 30 s, then one every 6 hours.
    const first = scheduler.setTimeout(() => void controller.run(false), FIRST_CHECK_DELAY_MS);
    let periodic: unknown = null;
    const armPeriodic = () => {
      periodic = scheduler.setTimeout(() => {
        armPeriodic();
        void controller.run(false);
      }, CHECK_INTERVAL_MS);
    };
    armPeriodic();
    return () => {
      scheduler.clearTimeout(first);
      scheduler.clearTimeout(periodic);
    };
  }, [enabled, autoCheck, scheduler, controller]);

  const checkNow = useCallback(() => {
    if (enabled) void controller.run(true);
  }, [enabled, controller]);
  const restart = useCallback(() => controller.restart(() => beforeInstall.current()), [controller]);
  const later = useCallback(() => dispatch({ type: "later" }), []);
  const dismiss = useCallback(() => dispatch({ type: "dismiss" }), []);

  return { state, checkNow, restart, later, dismiss };
}
