/// What the update flow needs of the shell, and its binding to the shell's lazily loaded updater
/// and process modules.

import { hostBindings, type HostBindings } from "../../host/bindings";

/// A newer version the updater facility found and holds.
export interface AvailableUpdate {
  readonly version: string;
  /// Completes once the package is downloaded and its signature verified.
  download(): Promise<void>;
  /// Installs the downloaded package.
  install(): Promise<void>;
}

export interface UpdateApi {
  /// Asks the update server through the updater facility: null when nothing newer is offered.
  check(): Promise<AvailableUpdate | null>;
  /// Restarts the application process; on success the page goes with it.
  relaunch(): Promise<void>;
}

/// The update API over the shell; the binding modules load on the first check or restart.
export function hostUpdateApi(bindings: Pick<HostBindings, "updater" | "process"> = hostBindings): UpdateApi {
  return {
    check: async () => (await bindings.updater()).check(),
    relaunch: async () => (await bindings.process()).relaunch(),
  };
}
