import { describe, expect, it } from "vitest";
import { textToDoc } from "../../contract";
import { HandOverFailedError } from "../../editor/handOver";
import { localDoc, serverDoc, T1 } from "../../writing-core/testing/fixtures";
import type { LocalDocument } from "../../writing-core";
import { keepMyVersion, keepServerVersion } from "./conflictKeeps";
import { KeepRefusedError, LibraryFlowError } from "./errors";

const CONFLICT = {
  server: serverDoc(),
  mine: { contentJson: textToDoc("mine"), title: "Tide", editedAt: T1 },
  preserved: true,
  conflictVersionId: null,
  detectedAt: T1,
};

function inConflict(text: string): LocalDocument {
  return localDoc({ contentJson: textToDoc(text), body: text, syncState: "conflict", conflict: CONFLICT });
}

function world(stored: LocalDocument | null, handOverFailure: unknown = null) {
  const trace: string[] = [];
  return {
    trace,
    handOver: async () => {
      trace.push("hand-over");
      if (handOverFailure !== null) throw handOverFailure;
    },
    stored: async (localId: string) => {
      trace.push(`stored(${localId})`);
      return stored;
    },
    resolve: async (localId: string, choice: string) => {
      trace.push(`resolve(${localId},${choice})`);
    },
  };
}

describe("the conflict keeps", () => {
  it("keep the server's side after the hand-over", async () => {
    const w = world(null);
    await keepServerVersion("local-0001", w);
    expect(w.trace).toEqual(["hand-over", "resolve(local-0001,keep_server)"]);
  });

  it("keep my side when its words are within the limit", async () => {
    const w = world(inConflict("a".repeat(10)));
    await keepMyVersion("local-0001", 10, w);
    expect(w.trace).toEqual(["hand-over", "stored(local-0001)", "resolve(local-0001,keep_mine)"]);
  });

  it("refuse my side over the limit with its length, resolving nothing", async () => {
    // Two lines: the newline between them counts toward the length.
    const w = world(inConflict("aaaaa\nbbbbb"));
    const failure = await keepMyVersion("local-0001", 10, w).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(KeepRefusedError);
    expect(failure).toMatchObject({ reason: "too_long", measuredLength: 11, message: "keep_refused:too_long" });
    expect(w.trace).not.toContain("resolve(local-0001,keep_mine)");
  });

  it("leave a draft whose conflict is already settled, and refuse a missing one", async () => {
    const settled = world(localDoc());
    await keepMyVersion("local-0001", 10, settled);
    expect(settled.trace).toEqual(["hand-over", "stored(local-0001)"]);
    const missing = await keepMyVersion("local-0001", 10, world(null)).catch((error: unknown) => error);
    expect(missing).toBeInstanceOf(LibraryFlowError);
    expect(missing).toMatchObject({ code: "keep_unavailable" });
  });

  it.each([
    ["too_long", "too_long"],
    ["not_saved", "not_saved"],
  ] as const)("turn a %s hand-over failure into KeepRefusedError %s before anything else", async (reason, expected) => {
    for (const keep of [
      (w: ReturnType<typeof world>) => keepServerVersion("local-0001", w),
      (w: ReturnType<typeof world>) => keepMyVersion("local-0001", 10, w),
    ]) {
      const w = world(inConflict("mine"), new HandOverFailedError(reason));
      await expect(keep(w)).rejects.toMatchObject({ name: "KeepRefusedError", reason: expected, measuredLength: null });
      expect(w.trace).toEqual(["hand-over"]);
    }
  });

  it("pass other hand-over failures on unchanged", async () => {
    const failure = new Error("disk full");
    const w = world(inConflict("mine"), failure);
    await expect(keepServerVersion("local-0001", w)).rejects.toBe(failure);
    expect(w.trace).toEqual(["hand-over"]);
  });
});
