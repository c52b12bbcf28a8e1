import { describe, expect, it } from "vitest";
import { detectOs, deviceLabel, shortcutLabel } from "./os";

describe("operating-system labels", () => {
  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "windows"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_1) AppleWebKit/605.1.15", "macos"],
    ["something mac os x something", "macos"],
    ["Mozilla/5.0 (Windows; Macintosh)", "windows"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", "other"],
    ["", "other"],
  ] as const)("%j is %s", (ua, os) => {
    expect(detectOs(ua)).toBe(os);
  });

  it.each([
    ["windows", "On this PC", "Ctrl+K"],
    ["macos", "On this Mac", "⌘K"],
    ["other", "On this computer", "Ctrl+K"],
  ] as const)("%s", (os, device, shortcut) => {
    expect(deviceLabel(os)).toBe(device);
    expect(shortcutLabel("K", os)).toBe(shortcut);
  });
});
