import { describe, expect, it } from "vitest";
import { nothingRecorded, progressRegionView } from "./regionView";
import { busySnapshot, goal, snapshot, streak, week } from "./testing/snapshots";

describe("nothingRecorded", () => {
  it.each([
    ["a quiet desk", snapshot(), true],
    ["empty weeks", snapshot({ last8Weeks: [week("2026-02-23"), week("2026-03-02", { activeMinutes: 40 })] }), true],
    ["a goal", snapshot({ goal: goal() }), false],
    ["a current run", snapshot({ streak: streak({ currentStreak: 1 }) }), false],
    ["a best run", snapshot({ streak: streak({ longestStreak: 1 }) }), false],
    ["a counted day", snapshot({ streak: streak({ lastCountedDate: "2026-01-01" }) }), false],
    ["one stanza in one week", snapshot({ last8Weeks: [week("2026-02-23"), week("2026-03-02", { stanzas: 1 })] }), false],
  ])("%s: %s", (_case, snap, nothing) => expect(nothingRecorded(snap)).toBe(nothing));
});

describe("progressRegionView", () => {
  const live = busySnapshot();
  it.each([
    ["absent capability", { capability: "absent", snapshot: live, stale: false, online: true }, { kind: "soon" }],
    ["no snapshot yet", { capability: "available", snapshot: null, stale: false, online: true }, { kind: "hidden" }],
    ["nothing recorded", { capability: "available", snapshot: snapshot(), stale: false, online: true }, { kind: "hidden" }],
    ["fresh and online", { capability: "available", snapshot: live, stale: false, online: true }, { kind: "live", snapshot: live, inertReason: null }],
    ["offline", { capability: "available", snapshot: live, stale: true, online: false }, { kind: "live", snapshot: live, inertReason: "Needs a connection" }],
    ["capability unknown", { capability: "unknown", snapshot: live, stale: false, online: true }, { kind: "live", snapshot: live, inertReason: "Needs a connection" }],
    ["last read failed", { capability: "available", snapshot: live, stale: true, online: true }, { kind: "live", snapshot: live, inertReason: "Needs a connection" }],
  ] as const)("%s", (_case, inputs, view) => expect(progressRegionView(inputs)).toEqual(view));
});
