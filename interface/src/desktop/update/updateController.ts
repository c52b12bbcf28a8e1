/// The controller between the update state and the shell: one check at a time, the downloaded
/// package kept for the life of the app shell, and the restart that installs it.

import type { AvailableUpdate, UpdateApi } from "./updateApi";
import type { UpdaterAction } from "./updaterState";

export interface UpdateController {
  /// Starts a check, unless one is in flight; once a package is downloaded no new check is made
  /// and a manual one only brings the ready notice back. Never rejects.
  run(manual: boolean): Promise<void>;
  /// Runs `beforeInstall` (the close flow), installs the downloaded package and relaunches.
  /// Does nothing without a downloaded package or while a restart runs. Never rejects: a failure
  /// shows the ready notice again, with the package kept for another try.
  restart(beforeInstall: () => Promise<unknown>): Promise<void>;
}

export function createUpdateController(api: UpdateApi, dispatch: (action: UpdaterAction) => void): UpdateController {
  let checking = false;
  let restarting = false;
  let downloaded: AvailableUpdate | null = null;

  return {
    async run(manual) {
      if (downloaded !== null) {
        dispatch({ type: "check", manual });
        return;
      }
      // The running check keeps its own `manual` flag, so a manual check that joins an
      // automatic one never says "up to date".
      if (checking) return;
      checking = true;
      dispatch({ type: "check", manual });
      try {
        const found = await api.check();
        if (found === null) {
          dispatch({ type: "none" });
          return;
        }
        dispatch({ type: "found", version: found.version });
        await found.download();
        downloaded = found;
        dispatch({ type: "downloaded" });
      } catch {
        // The phase carries the outcome: a manual check shows its sentence, an automatic one
        // returns quietly to idle and the next automatic check tries again.
        dispatch({ type: "failed" });
      } finally {
        checking = false;
      }
    },

    async restart(beforeInstall) {
      const update = downloaded;
      if (update === null || restarting) return;
      restarting = true;
      dispatch({ type: "install" });
      try {
        await beforeInstall();
        await update.install();
        await api.relaunch();
      } catch {
        dispatch({ type: "install-failed" });
      } finally {
        restarting = false;
      }
    },
  };
}
