import { describe, expect, it } from "vitest";

import type { CapabilityState } from "../../session";
import { EXPORT_BLOCKED_REASON, exportGate } from "./exportGate";

describe("exportGate", () => {
  it.each<[string, CapabilityState, boolean, boolean, boolean, string | null]>([
    ["nothing to export says nothing", "available", true, false, false, null],
    ["nothing to export, even when absent", "absent", false, false, false, null],
    ["absent capability", "absent", true, true, false, "Soon"],
    ["absent capability while offline", "absent", false, true, false, "Soon"],
    ["offline", "available", false, true, false, EXPORT_BLOCKED_REASON],
    ["capability not yet known", "unknown", true, true, false, EXPORT_BLOCKED_REASON],
    ["online and available", "available", true, true, true, null],
  ])("%s", (_, capability, online, present, canExport, reason) => {
    expect(exportGate(capability, online, present, EXPORT_BLOCKED_REASON)).toEqual({ canExport, reason });
  });

  it("gives the caller's own blocked reason", () => {
    expect(exportGate("unknown", true, true, "Offline")).toEqual({ canExport: false, reason: "Offline" });
  });
});
