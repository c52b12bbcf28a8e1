import { describe, expect, it } from "vitest";
import { HandOverFailedError } from "../../editor/handOver";
import { serverDoc, T1, T2 } from "../../writing-core/testing/fixtures";
import { settle } from "../../writing-core/testing/settle";
import { moveDraftToTrash, purgeTrashedDraft, restoreDraftFromTrash } from "./draftTrash";
import { GoneForeverError, LibraryFlowError } from "./errors";
import { makeFakeDeskClient, notFound, serviceError } from "./testing/fakeDeskClient";
import { localDoc, makeEngineWorld } from "./testing/engineWorld";

const UNSENT = { dirty: true, syncState: "pending" } as const;

async function world(seed: Parameters<typeof makeEngineWorld>[0] = [{}], options?: Parameters<typeof makeEngineWorld>[1]) {
  const w = await makeEngineWorld(seed, options);
  const desk = makeFakeDeskClient(w.trace);
  const handOver = async () => {
    w.trace.push("hand-over");
  };
  return { ...w, desk, handOver };
}

describe("moveDraftToTrash", () => {
  it("hands over and flushes before the delete, then marks the local copy trashed", async () => {
    const w = await world();
    const running = moveDraftToTrash(w.desk.client, w.engine, "local-0001", w.handOver);
    await settle();
    expect(w.trace).toEqual(["hand-over", "flush", "deleteDraft(7)"]);
    w.desk.waiting("deleteDraft").resolve({ deleted: true, deletedAt: T1 });
    await expect(running).resolves.toEqual({ outcome: "trashed", draftId: 7, kept: false });
    expect(w.trace.at(-1)).toBe(`markDeleted(local-0001,${T1})`);
    expect((await w.stored("local-0001"))?.deletedAt).toBe(T1);
  });

  it("sends nothing when the hand-over fails", async () => {
    const w = await world();
    const refused = new HandOverFailedError("not_saved");
    await expect(moveDraftToTrash(w.desk.client, w.engine, "local-0001", () => Promise.reject(refused))).rejects.toBe(refused);
    expect(w.trace).toEqual([]);
  });

  it.each([
    ["a draft the library does not hold", [], "not_on_server"],
    ["a draft never sent", [{ id: null, ...UNSENT }], "not_on_server"],
    ["a draft in error", [{ syncState: "error" as const }], "needs_resolving"],
    ["a draft in conflict", [{ syncState: "conflict" as const, conflict: conflictOf() }], "needs_resolving"],
  ])("refuses %s before anything is sent", async (_name, seed, code) => {
    const w = await world(seed);
    const failure = await moveDraftToTrash(w.desk.client, w.engine, "local-0001").catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(LibraryFlowError);
    expect((failure as LibraryFlowError).code).toBe(code);
    expect(w.trace).toEqual(["flush"]);
  });

  it.each([
    ["a delete answered without a time", "no-time", {}, false],
    ["a delete answered without a time", "no-time", UNSENT, true],
    ["a draft the service no longer has", "not-found", {}, false],
    ["a draft the service no longer has", "not-found", UNSENT, true],
  ])("treats %s as gone for good, keeping the copy only with unsent words (%#)", async (_name, answer, over, kept) => {
    const w = await world([over]);
    if (answer === "no-time") w.desk.reply("deleteDraft", { deleted: true });
    else w.desk.fail("deleteDraft", notFound());
    await expect(moveDraftToTrash(w.desk.client, w.engine, "local-0001")).resolves.toEqual({ outcome: "gone", draftId: 7, kept });
    expect(w.trace.at(-1)).toBe(`forget(local-0001)=${String(!kept)}`);
    expect((await w.stored("local-0001")) === null).toBe(!kept);
  });

  it("passes other service failures on and leaves the copy as it was", async () => {
    const w = await world();
    const failure = serviceError("rate_limited", 429);
    w.desk.fail("deleteDraft", failure);
    await expect(moveDraftToTrash(w.desk.client, w.engine, "local-0001")).rejects.toBe(failure);
    expect((await w.stored("local-0001"))?.deletedAt ?? null).toBeNull();
  });
});

describe("restoreDraftFromTrash", () => {
  it("brings the local copy back and adopts the restored filing", async () => {
    const w = await world([{ deletedAt: T1, projectId: null }]);
    const restored = serverDoc({ projectId: 40, updatedAt: T2 });
    w.desk.reply("restoreDraft", { document: restored });
    await expect(restoreDraftFromTrash(w.desk.client, w.engine, 7)).resolves.toEqual(restored);
    expect(w.trace).toEqual(["restoreDraft(7)", `markRestored(local-0001,${T2})`, "adoptFiling(7→40)"]);
    const copy = await w.stored("local-0001");
    expect(copy?.deletedAt).toBeNull();
    expect(copy?.projectId).toBe(40);
  });

  it.each([false, true])("pulls a draft that is not on this desk (the pull failing: %s)", async (pullFails) => {
    const w = await world([], { pullFails });
    w.desk.reply("restoreDraft", { document: serverDoc({ id: 9 }) });
    await expect(restoreDraftFromTrash(w.desk.client, w.engine, 9)).resolves.toMatchObject({ id: 9 });
    expect(w.trace).toEqual(["restoreDraft(9)", "pull(9)"]);
  });

  it.each([
    ["no local copy", [], false],
    ["a copy that was all sent", [{ deletedAt: T1 }], false],
    ["a copy with unsent words", [{ deletedAt: T1, ...UNSENT }], true],
  ])("fails with gone_forever for a purged draft with %s", async (_name, seed, keptLocalCopy) => {
    const w = await world(seed);
    w.desk.fail("restoreDraft", notFound());
    const failure = await restoreDraftFromTrash(w.desk.client, w.engine, 7).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(GoneForeverError);
    expect(failure).toMatchObject({ code: "gone_forever", keptLocalCopy });
    expect(w.trace).toEqual(["restoreDraft(7)"]);
  });
});

describe("purgeTrashedDraft", () => {
  it("hands over, purges at the expected revision and forgets the sent copy", async () => {
    const w = await world([{ deletedAt: T1 }]);
    w.desk.reply("purgeDraft", { purged: true });
    await expect(purgeTrashedDraft(w.desk.client, w.engine, 7, 3, w.handOver)).resolves.toEqual({ kept: false });
    expect(w.trace).toEqual(["hand-over", "flush", "purgeDraft(7,3)", "forget(local-0001)=true"]);
  });

  it("answers kept false when no copy is on this desk", async () => {
    const w = await world([]);
    w.desk.reply("purgeDraft", { purged: true });
    await expect(purgeTrashedDraft(w.desk.client, w.engine, 7, 3)).resolves.toEqual({ kept: false });
  });

  it("refuses with unsent_writing before sending when the copy has unsent words", async () => {
    const w = await world([{ deletedAt: T1, ...UNSENT }]);
    await expect(purgeTrashedDraft(w.desk.client, w.engine, 7, 3)).rejects.toMatchObject({ code: "unsent_writing" });
    expect(w.trace).toEqual(["flush"]);
  });

  it("sends nothing when the hand-over fails", async () => {
    const w = await world([{ deletedAt: T1 }]);
    await expect(purgeTrashedDraft(w.desk.client, w.engine, 7, 3, () => Promise.reject(new HandOverFailedError("too_long")))).rejects.toThrow(
      "hand_over_failed:too_long",
    );
    expect(w.trace).toEqual([]);
  });
});

function conflictOf() {
  return {
    server: serverDoc(),
    mine: { contentJson: localDoc().contentJson, title: "Tide", editedAt: T1 },
    preserved: true,
    conflictVersionId: null,
    detectedAt: T1,
  };
}
