/// How a failed menu install is reported: one console warning and one telemetry event.

import { nowIso } from "../../session/telemetryBuffer";

export interface MenuReportSinks {
  warn: (message: string) => void;
  record: (event: unknown) => void;
  now: () => number;
}

/// The report of one failure (a refused native call, a stall, a handle-count mismatch).
export function menuFailureReporter(sinks: MenuReportSinks): (error: Error) => void {
  return (error) => {
    sinks.warn(`menu: install failed — ${error.message}`);
    sinks.record({
      event: "app_error",
      name: "menu_install_failed",
      fatal: false,
      area: "menu",
      ts: nowIso(sinks.now()),
    });
  };
}
