import { describe, expect, it } from "vitest";
import { HandOverFailedError } from "../../editor/handOver";
import { T1 } from "../../writing-core/testing/fixtures";
import { moveBookToTrash, purgeBook, restoreBookFromTrash } from "./bookTrash";
import { makeFakeDeskClient } from "./testing/fakeDeskClient";
import { makeEngineWorld } from "./testing/engineWorld";

const UNSENT = { dirty: true, syncState: "pending" } as const;
const BOOK = 40;

/// Two drafts of the book on this desk (ids 7 and 8) and one loose draft (id 9).
const SEED = [
  { id: 7, localId: "local-a", projectId: BOOK },
  { id: 8, localId: "local-b", projectId: BOOK },
  { id: 9, localId: "local-c", projectId: null },
];

async function world(seed: Parameters<typeof makeEngineWorld>[0] = SEED, options?: Parameters<typeof makeEngineWorld>[1]) {
  const w = await makeEngineWorld(seed, options);
  const desk = makeFakeDeskClient(w.trace);
  const handOver = async () => {
    w.trace.push("hand-over");
  };
  return { ...w, desk, handOver };
}

describe("moveBookToTrash", () => {
  it("hands over before the delete, then marks the trashed drafts on this desk", async () => {
    const w = await world();
    w.desk.reply("deleteProject", { deleted: true, detachedPieces: 0, deletedAt: T1, trashedDraftIds: [7, 8, 77] });
    await moveBookToTrash(w.desk.client, w.engine, BOOK, w.handOver);
    expect(w.trace).toEqual(["hand-over", "flush", "deleteProject(40)", `markDeleted(local-a,${T1})`, `markDeleted(local-b,${T1})`]);
    expect((await w.stored("local-c"))?.deletedAt ?? null).toBeNull();
  });

  it.each([false, true])("pulls everything after a service without Trash deleted the book (the pull failing: %s)", async (pullFails) => {
    const w = await world(SEED, { pullFails });
    w.desk.reply("deleteProject", { deleted: true, detachedPieces: 2 });
    await moveBookToTrash(w.desk.client, w.engine, BOOK);
    expect(w.trace).toEqual(["flush", "deleteProject(40)", "pullAll"]);
  });

  it("sends nothing when the hand-over fails", async () => {
    const w = await world();
    await expect(moveBookToTrash(w.desk.client, w.engine, BOOK, () => Promise.reject(new HandOverFailedError("not_saved")))).rejects.toThrow(
      HandOverFailedError,
    );
    expect(w.trace).toEqual([]);
  });
});

describe("restoreBookFromTrash", () => {
  it.each([false, true])("restores the local copies and pulls the others one by one (pulls failing: %s)", async (pullFails) => {
    const w = await world(
      SEED.map((seed) => ({ ...seed, deletedAt: T1 })),
      { pullFails },
    );
    w.desk.reply("restoreProject", { project: {}, restoredDraftIds: [7, 70, 8, 71] });
    await restoreBookFromTrash(w.desk.client, w.engine, BOOK);
    expect(w.trace).toEqual(["restoreProject(40)", "markRestored(local-a)", "pull(70)", "markRestored(local-b)", "pull(71)"]);
    expect((await w.stored("local-a"))?.deletedAt).toBeNull();
    expect((await w.stored("local-c"))?.deletedAt).toBe(T1);
  });
});

describe("purgeBook", () => {
  it("forgets the sent copies of the purged drafts and counts those that stay", async () => {
    // The loose draft 9 was purged with the book but holds unsent words here: it stays.
    const w = await world([SEED[0]!, SEED[1]!, { ...SEED[2]!, ...UNSENT }]);
    w.desk.reply("purgeProject", { purged: true, purgedPieces: 3, purgedDraftIds: [7, 8, 9, 99] });
    await expect(purgeBook(w.desk.client, w.engine, BOOK, w.handOver)).resolves.toEqual({ kept: 1 });
    expect(w.trace).toEqual([
      "hand-over",
      "flush",
      "purgeProject(40)",
      "forget(local-a)=true",
      "forget(local-b)=true",
      "forget(local-c)=false",
    ]);
  });

  it("refuses with unsent_writing before sending when a draft of the book has unsent words", async () => {
    const w = await world([{ ...SEED[0]!, deletedAt: T1, ...UNSENT }, SEED[2]!]);
    await expect(purgeBook(w.desk.client, w.engine, BOOK)).rejects.toMatchObject({ code: "unsent_writing" });
    expect(w.trace).toEqual(["flush"]);
  });
});
