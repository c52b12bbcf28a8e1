import { describe, expect, it } from "vitest";
import { DeskApiError } from "../../session";
import {
  handOverThenRequest,
  MINT_BOUND_SENTENCE,
  NO_VERSION_OPS,
  originLabel,
  PIN_FAILED,
  versionOpsReducer,
  versionWriteGate,
  writeFailureSentence,
} from "./versionRules";

describe("versionRules", () => {
  it.each([
    ["no server id", { serverId: null, inConflict: false, capability: "available", online: true }, { canWrite: false, reason: null }],
    ["in conflict", { serverId: 7, inConflict: true, capability: "available", online: true }, { canWrite: false, reason: null }],
    ["absent", { serverId: 7, inConflict: false, capability: "absent", online: true }, { canWrite: false, reason: "Soon" }],
    ["offline", { serverId: 7, inConflict: false, capability: "available", online: false }, { canWrite: false, reason: "Needs a connection" }],
    ["unknown", { serverId: 7, inConflict: false, capability: "unknown", online: true }, { canWrite: false, reason: "Needs a connection" }],
    ["able", { serverId: 7, inConflict: false, capability: "available", online: true }, { canWrite: true, reason: null }],
  ] as const)("write gate: %s", (_name, input, gate) => {
    expect(versionWriteGate(input)).toEqual(gate);
  });

  it.each([
    ["manual", "Saved copy"],
    ["pre_run", "Safety copy"],
    ["restore", "Restored"],
    ["conflict", "From another device"],
    ["displaced", "Replaced version"],
    ["later", "Saved copy"],
  ])("origin %s reads %s", (origin, label) => {
    expect(originLabel(origin)).toBe(label);
  });

  it("names the too-many-versions refusal, else the plain sentence", () => {
    expect(writeFailureSentence(new DeskApiError("mint_bound", { status: 429 }), PIN_FAILED)).toBe(MINT_BOUND_SENTENCE);
    expect(writeFailureSentence(new Error("hand_over_failed:not_saved"), PIN_FAILED)).toBe(PIN_FAILED);
  });

  it("hands over, requests, then adopts and relists in order; stops at the first failure", async () => {
    const trace: string[] = [];
    const step = (name: string, fail = false) => async () => {
      trace.push(name);
      if (fail) throw new Error(name);
      return name;
    };
    expect(await handOverThenRequest({ handOver: step("hand"), request: step("req"), adopt: step("adopt"), relist: step("relist") })).toEqual({ status: "done", result: "req" });
    expect(trace).toEqual(["hand", "req", "adopt", "relist"]);
    expect((await handOverThenRequest({ handOver: step("hand", true), request: step("req") })).status).toBe("unsent");
    expect((await handOverThenRequest({ handOver: step("hand"), request: step("req", true), adopt: step("adopt") })).status).toBe("refused");
    expect(trace.slice(4)).toEqual(["hand", "hand", "req"]);
    expect((await handOverThenRequest({ handOver: step("hand"), request: step("req"), adopt: step("adopt", true), relist: step("relist") })).status).toBe("done");
  });

  it("tracks one pin and one restore per draft; a settle for an absent id changes nothing", () => {
    const pinned = versionOpsReducer(NO_VERSION_OPS, { type: "pin", localId: "a" });
    expect([...pinned.pins]).toEqual(["a"]);
    const restoring = versionOpsReducer(pinned, { type: "restore", localId: "a", versionId: 9 });
    expect(restoring.restores.get("a")).toBe(9);
    expect(versionOpsReducer(restoring, { type: "pin-settled", localId: "b" })).toBe(restoring);
    expect(versionOpsReducer(restoring, { type: "restore-settled", localId: "b" })).toBe(restoring);
    const settled = versionOpsReducer(versionOpsReducer(restoring, { type: "pin-settled", localId: "a" }), { type: "restore-settled", localId: "a" });
    expect(settled.pins.size + settled.restores.size).toBe(0);
  });
});
