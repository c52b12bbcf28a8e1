import { describe, expect, it } from "vitest";

import { createTimeZoneGuard, detectTimeZone, reportTimeZone } from "./timeZone";

describe("detectTimeZone", () => {
  it.each<[string, () => unknown, string | null]>([
    ["an IANA name", () => "Europe/London", "Europe/London"],
    ["a padded name, trimmed", () => "  Asia/Tokyo ", "Asia/Tokyo"],
    ["64 characters", () => "Z".repeat(64), "Z".repeat(64)],
    ["65 characters", () => "Z".repeat(65), null],
    ["an empty name", () => "", null],
    ["blanks", () => "   ", null],
    ["no text", () => undefined, null],
    ["a formatter that throws", () => {
      throw new RangeError("no zone data");
    }, null],
  ])("%s", (_, read, zone) => {
    expect(detectTimeZone(read)).toBe(zone);
  });

  it("reads the system's formatter by default", () => {
    expect(detectTimeZone()).toBe(new Intl.DateTimeFormat().resolvedOptions().timeZone);
  });
});

describe("reportTimeZone", () => {
  /// A sender that traces each zone and fails while `failing` is set.
  function sender() {
    const sent: string[] = [];
    let failing = false;
    const send = async (zone: string) => {
      sent.push(zone);
      if (failing) throw new Error("network");
    };
    return { sent, send, fail: () => void (failing = true) };
  }

  it("reports a zone the service does not use, at most once per guard", async () => {
    const guard = createTimeZoneGuard();
    const { sent, send } = sender();
    const zone = () => "America/Chicago";
    expect(await reportTimeZone(guard, "Europe/London", send, zone)).toBe(true);
    expect(await reportTimeZone(guard, "Europe/London", send, zone)).toBe(false);
    expect(await reportTimeZone(guard, null, send, zone)).toBe(false);
    expect(sent).toEqual(["America/Chicago"]);

    // A new zone is reported again.
    expect(await reportTimeZone(guard, "America/Chicago", send, () => "Asia/Tokyo")).toBe(true);
    expect(sent).toEqual(["America/Chicago", "Asia/Tokyo"]);
  });

  it.each<[string, string | null, string | null]>([
    ["the zone the service already uses", "Europe/London", "Europe/London"],
    ["no zone", null, "Europe/London"],
  ])("sends nothing for %s", async (_, system, known) => {
    const { sent, send } = sender();
    expect(await reportTimeZone(createTimeZoneGuard(), known, send, () => system)).toBe(false);
    expect(sent).toEqual([]);
  });

  it("fails silently and does not try the same zone again in this shell", async () => {
    const guard = createTimeZoneGuard();
    const { sent, send, fail } = sender();
    fail();
    expect(await reportTimeZone(guard, null, send, () => "Africa/Lagos")).toBe(false);
    expect(await reportTimeZone(guard, null, send, () => "Africa/Lagos")).toBe(false);
    expect(sent).toEqual(["Africa/Lagos"]);
  });
});
