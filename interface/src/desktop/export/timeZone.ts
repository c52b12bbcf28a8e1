/// Telling the service the writer's time zone when it differs from the one it counts days in.

/// The zone this app shell last reported; it lives as long as the shell.
export interface TimeZoneGuard {
  reported: string | null;
}

export function createTimeZoneGuard(): TimeZoneGuard {
  return { reported: null };
}

const MAX_ZONE_LENGTH = 64;

const systemZone = (): unknown => new Intl.DateTimeFormat().resolvedOptions().timeZone;

/// The system's IANA zone name, or null when there is none the service would take.
export function detectTimeZone(read: () => unknown = systemZone): string | null {
  let zone: unknown;
  try {
    zone = read();
  } catch {
    // A web view without a zone database: there is simply nothing to report.
    return null;
  }
  if (typeof zone !== "string") return null;
  const trimmed = zone.trim();
  return trimmed === "" || trimmed.length > MAX_ZONE_LENGTH ? null : trimmed;
}

/// Sends the system zone unless it is unknown, the one the service already uses (`known`), or
/// the one this guard already reported. The guard records the zone before sending, so a failed
/// report is not repeated while the shell lives unless the zone changes. Resolves to whether a
/// report was sent; a failure is silent.
export async function reportTimeZone(
  guard: TimeZoneGuard,
  known: string | null,
  send: (zone: string) => Promise<unknown>,
  detect: () => string | null = detectTimeZone,
): Promise<boolean> {
  const zone = detect();
  if (zone === null || zone === known || zone === guard.reported) return false;
  guard.reported = zone;
  try {
    await send(zone);
    return true;
  } catch {
    // Silent by design: the next start, or a change of zone, reports it again.
    return false;
  }
}
