/// The operating system the interface runs on, as labels show it.

export type OsFamily = "windows" | "macos" | "other";

/// The family named by a user-agent string; Windows wins when both are named.
export function detectOs(userAgent: string): OsFamily {
  const ua = userAgent.toLowerCase();
  if (ua.includes("windows")) return "windows";
  if (ua.includes("mac os x") || ua.includes("macintosh")) return "macos";
  return "other";
}

/// Read once at start: the user agent does not change while the interface runs.
const CURRENT_OS: OsFamily = detectOs(
  typeof navigator !== "undefined" && typeof navigator.userAgent === "string" ? navigator.userAgent : "",
);

/// True when the interface runs on macOS.
export function isMac(): boolean {
  return CURRENT_OS === "macos";
}

/// The phrase that names this machine in labels.
export function deviceLabel(os: OsFamily = CURRENT_OS): string {
  switch (os) {
    case "windows":
      return "On this PC";
    case "macos":
      return "On this Mac";
    case "other":
      return "On this computer";
  }
}

/// A shortcut as the platform writes it: the command sign on macOS, "Ctrl+" elsewhere.
export function shortcutLabel(key: string, os: OsFamily = CURRENT_OS): string {
  return os === "macos" ? `⌘${key}` : `Ctrl+${key}`;
}
