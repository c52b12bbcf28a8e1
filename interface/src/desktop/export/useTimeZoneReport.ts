import { useEffect, useRef, useState } from "react";

import { createTimeZoneGuard, detectTimeZone, reportTimeZone } from "./timeZone";

export interface TimeZoneReportInputs {
  /// Whether the progress state is ready; nothing is reported until it is.
  progressReady: boolean;
  /// The progress snapshot's `timeZone`, the zone the service counts days in.
  knownZone: string | null;
  /// The engine's last pull; each pull is another chance to report.
  lastPullAt: string | null;
  /// The desk client's time-zone update: `setTimeZone({ timeZone })`.
  sendZone(zone: string): Promise<unknown>;
  /// Refreshes the progress state after a report, so it reads the snapshot with the new zone.
  refreshProgress(): Promise<unknown>;
  detect?: () => string | null;
}

/// The app shell's time-zone report, with one guard for the shell's life.
export function useTimeZoneReport(inputs: TimeZoneReportInputs): void {
  const latest = useRef(inputs);
  latest.current = inputs;
  const [guard] = useState(createTimeZoneGuard);
  const { progressReady, knownZone, lastPullAt } = inputs;

  useEffect(() => {
    if (!progressReady) return;
    const { sendZone, refreshProgress, detect = detectTimeZone } = latest.current;
    void reportTimeZone(guard, knownZone, sendZone, detect).then((sent) => {
      // A refresh that fails marks the progress region stale itself; nothing more to say here.
      if (sent) void refreshProgress().catch(() => undefined);
    });
  }, [guard, progressReady, knownZone, lastPullAt]);
}
