import { describe, expect, it } from "vitest";
import type { ProjectDetail } from "../../contract";
import { HandOverFailedError } from "../../editor/handOver";
import type { KeepResult } from "../../writing-core";
import { T1 } from "../../writing-core/testing/fixtures";
import { bookExists, closeGoneDraft, deleteGoneCopy, keepGoneAsNew, restoreFiling, type RestoreFilingSteps } from "./goneFlows";
import { localDoc, makeEngineWorld } from "./testing/engineWorld";
import { notFound, serviceError } from "./testing/fakeDeskClient";

const GONE = { serverGoneAt: T1, projectId: 40, formSlug: "villanelle" } as const;

describe("keepGoneAsNew", () => {
  it("keeps a gone draft as a new piece after the hand-over and opens the copy", async () => {
    const w = await makeEngineWorld([GONE]);
    const trace: string[] = [];
    const outcome = await keepGoneAsNew({
      handOver: async () => {
        trace.push("hand-over");
      },
      keepAsNew: () => {
        trace.push("keep");
        return w.real.keepAsNew("local-0001");
      },
      open: (localId) => {
        trace.push(`open(${localId})`);
      },
    });
    expect(outcome.outcome).toBe("kept");
    const result = (outcome as { result: KeepResult }).result;
    expect(result.filing).toEqual({ projectId: 40, formSlug: "villanelle" });
    expect(trace).toEqual(["hand-over", "keep", `open(${result.localId})`]);
    expect(await w.stored("local-0001")).toBeNull();
    expect((await w.stored(result.localId))?.body).toBe("mine");
  });

  it("answers not_gone when the service has the draft again, and missing for a draft already kept", async () => {
    const w = await makeEngineWorld([{}]);
    const keep = () => w.real.keepAsNew("local-0001");
    await expect(keepGoneAsNew({ keepAsNew: keep, getDocument: () => w.stored("local-0001") })).resolves.toEqual({ outcome: "not_gone" });
    await expect(keepGoneAsNew({ keepAsNew: () => w.real.keepAsNew("local-9999") })).resolves.toEqual({ outcome: "missing" });
  });

  it.each([
    ["the hand-over fails", "hand-over"],
    ["the keep fails on a draft still gone", "keep"],
    ["the keep fails and the draft cannot be read", "read"],
  ])("answers failed with the error when %s", async (_name, failing) => {
    const failure = new HandOverFailedError("too_long");
    const trace: string[] = [];
    const outcome = await keepGoneAsNew({
      handOver: async () => {
        if (failing === "hand-over") throw failure;
      },
      keepAsNew: async () => {
        trace.push("keep");
        if (failing !== "hand-over") throw failure;
        return null;
      },
      getDocument: async () => {
        if (failing === "read") throw new Error("unreadable");
        return localDoc(GONE);
      },
    });
    expect(outcome).toEqual({ outcome: "failed", error: failure });
    expect(trace).toEqual(failing === "hand-over" ? [] : ["keep"]);
  });
});

describe("restoreFiling", () => {
  const kept = (projectId: number | null, formSlug: string | null): KeepResult => ({ localId: "copy-1", filing: { projectId, formSlug } });

  function steps(over: Partial<RestoreFilingSteps> = {}) {
    const trace: string[] = [];
    const value: RestoreFilingSteps = {
      waitForServerId: async () => 21,
      bookExists: async () => true,
      currentProjectId: async () => null,
      move: async (draftId, bookId) => {
        trace.push(`move(${draftId},${bookId})`);
      },
      setForm: async (draftId, slug) => {
        trace.push(`setForm(${draftId},${slug})`);
      },
      ...over,
    };
    return { trace, steps: value };
  }

  it("puts the new piece back in its book and form once it has a server id", async () => {
    const s = steps();
    await expect(restoreFiling(kept(40, "villanelle"), s.steps)).resolves.toEqual({ book: "restored", form: "restored" });
    expect(s.trace).toEqual(["move(21,40)", "setForm(21,villanelle)"]);
  });

  it("does nothing without a book or form, and reports not_sent when the piece never reached the service", async () => {
    const waited: string[] = [];
    const none = steps({ waitForServerId: async (localId) => (waited.push(localId), 21) });
    await expect(restoreFiling(kept(null, null), none.steps)).resolves.toEqual({ book: "none", form: "none" });
    expect(waited).toEqual([]);
    for (const wait of [async () => null, () => Promise.reject(new Error("aborted"))]) {
      const s = steps({ waitForServerId: wait });
      await expect(restoreFiling(kept(40, null), s.steps)).resolves.toEqual({ book: "not_sent", form: "none" });
      expect(s.trace).toEqual([]);
    }
  });

  it.each([
    ["the book went to Trash", { bookExists: async () => false }, "book_gone"],
    ["the writer filed it first", { currentProjectId: async () => 55 }, "moved_by_member"],
    ["the book check fails", { bookExists: () => Promise.reject(serviceError("server_error", 500)) }, "failed"],
    ["the move fails", { move: () => Promise.reject(serviceError("server_error", 500)) }, "failed"],
  ])("reports %s", async (_name, over, book) => {
    const s = steps(over);
    await expect(restoreFiling(kept(40, null), s.steps)).resolves.toEqual({ book, form: "none" });
    expect(s.trace).toEqual([]);
  });

  it("lets a book the writer chose while the book was checked win", async () => {
    let reads = 0;
    const s = steps({ currentProjectId: async () => (++reads > 1 ? 55 : null) });
    await expect(restoreFiling(kept(40, null), s.steps)).resolves.toEqual({ book: "moved_by_member", form: "none" });
    expect(s.trace).toEqual([]);
  });

  it.each([
    ["an unknown form", "free-verse", {}],
    ["a refused form", "haiku", { setForm: () => Promise.reject(serviceError("invalid_request")) }],
  ])("reports form failed for %s", async (_name, slug, over) => {
    await expect(restoreFiling(kept(null, slug), steps(over).steps)).resolves.toEqual({ book: "none", form: "failed" });
  });
});

describe("bookExists", () => {
  const detail = (deletedAt: string | null): ProjectDetail =>
    ({ project: { id: 40, deletedAt }, pieces: [] }) as unknown as ProjectDetail;

  it("answers from the loaded book and the service's not_found, passing other failures on", async () => {
    await expect(bookExists(async () => detail(null))).resolves.toBe(true);
    await expect(bookExists(async () => detail(T1))).resolves.toBe(false);
    await expect(bookExists(() => Promise.reject(notFound()))).resolves.toBe(false);
    const failure = serviceError("server_error", 500);
    await expect(bookExists(() => Promise.reject(failure))).rejects.toBe(failure);
  });
});

describe("deleteGoneCopy", () => {
  it("deletes after the hand-over and leaving, even when the hand-over fails", async () => {
    const trace: string[] = [];
    const outcome = await deleteGoneCopy({
      handOver: async () => {
        trace.push("hand-over");
        throw new HandOverFailedError("not_saved");
      },
      leave: async () => {
        trace.push("leave");
      },
      forget: async () => {
        trace.push("forget");
        return true;
      },
      getDocument: async () => null,
    });
    expect(outcome).toEqual({ outcome: "deleted" });
    expect(trace).toEqual(["hand-over", "leave", "forget"]);
  });

  it.each([
    ["missing", async () => null],
    ["not_gone", async () => localDoc()],
    ["refused", async () => localDoc(GONE)],
    ["refused", () => Promise.reject(new Error("unreadable"))],
  ])("answers %s when the copy was not removed (%#)", async (outcome, getDocument) => {
    await expect(deleteGoneCopy({ forget: async () => false, getDocument })).resolves.toEqual({ outcome });
  });

  it("answers failed when the delete itself fails, with the real engine refusing a draft not gone", async () => {
    const failure = new Error("storage");
    await expect(deleteGoneCopy({ forget: () => Promise.reject(failure), getDocument: async () => null })).resolves.toEqual({
      outcome: "failed",
      error: failure,
    });
    const w = await makeEngineWorld([{}]);
    const outcome = await deleteGoneCopy({
      forget: () => w.real.forgetDocument("local-0001", { onlyIfGone: true }),
      getDocument: () => w.stored("local-0001"),
    });
    expect(outcome).toEqual({ outcome: "not_gone" });
  });
});

describe("closeGoneDraft", () => {
  it("leaves after the hand-over, and stays when it fails", async () => {
    const left: string[] = [];
    const leave = () => {
      left.push("leave");
    };
    await expect(closeGoneDraft({ handOver: async () => undefined, leave })).resolves.toEqual({ closed: true });
    const failure = new HandOverFailedError("not_saved");
    await expect(closeGoneDraft({ handOver: () => Promise.reject(failure), leave })).resolves.toEqual({ closed: false, error: failure });
    expect(left).toEqual(["leave"]);
  });
});
