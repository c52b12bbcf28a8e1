import { describe, expect, it } from "vitest";
import { arcInertReason, arcView, UNPROVIDED_ARC, type ArcState } from "./arcState";
import { overview } from "./testing/arcRecords";

describe("arcView", () => {
  type Inputs = Pick<ArcState, "capability" | "read" | "overview" | "countsStale">;
  const base: Inputs = { capability: "available", read: "settled", overview: overview([1]), countsStale: false };

  it.each([
    ["soon wins over everything", { capability: "absent", overview: null, read: "pending" }, "soon"],
    ["unread before the first read ends", { read: "pending", overview: null }, "unread"],
    ["an overview kept from before shows while a read is pending", { read: "pending" }, "eligible"],
    ["a failed first read", { overview: null, countsStale: true }, "noOverview"],
    ["stale counts", { countsStale: true }, "countsUnavailable"],
    ["eligible", {}, "eligible"],
    ["not enough", { overview: overview([], { eligible: false }) }, "notEnough"],
    ["unknown capability reads as served", { capability: "unknown" }, "eligible"],
  ] as const)("%s", (_name, over, kind) => {
    expect(arcView({ ...base, ...over }).kind).toBe(kind);
  });

  it("gives the reason with no overview", () => {
    expect(arcView({ ...base, overview: null })).toEqual({ kind: "noOverview", reason: "Needs a connection" });
  });
});

describe("arcInertReason", () => {
  it.each([
    [true, "available", null],
    [false, "available", "Needs a connection"],
    [true, "unknown", "Needs a connection"],
  ] as const)("online %s, capability %s", (online, capability, reason) => {
    expect(arcInertReason(online, capability)).toBe(reason);
  });
});

describe("UNPROVIDED_ARC", () => {
  it("reads nothing, refuses quietly and loads nothing", async () => {
    expect(UNPROVIDED_ARC).toMatchObject({ capability: "unknown", read: "pending", overview: null, countsStale: false, pending: false });
    await expect(UNPROVIDED_ARC.request()).resolves.toEqual({ kind: "refusal", text: "" });
    expect(UNPROVIDED_ARC.reportFor(1)).toBeNull();
    await expect(UNPROVIDED_ARC.loadReport(1)).rejects.toThrow("arc_not_mounted");
  });
});
