import { describe, expect, it } from "vitest";
import type { TrashListing } from "../../contract";
import { serverDoc } from "../../writing-core/testing/fixtures";
import type { TrashClient } from "./ports";
import { book, T1, T2 } from "./testing/books";
import { makeFakeDeskClient, serviceError } from "./testing/fakeDeskClient";
import { TrashStore } from "./trashStore";

const { contentJson: _c, body: _b, ownerId: _o, formSlug: _f, ...summary } = serverDoc({ deletedAt: T1 });
const LISTING: TrashListing = { drafts: [{ ...summary, deletedAt: T1 }], projects: [{ ...book(40), deletedAt: T2 }] };

function world(served = true, online = true) {
  const desk = makeFakeDeskClient();
  return { desk, store: new TrashStore(desk.client as TrashClient, served, online) };
}

describe("TrashStore", () => {
  describe("the listing", () => {
    it("loads the rows and count, newest deletion first", async () => {
      const w = world();
      const loading = w.store.refresh();
      expect(w.store.view.status).toBe("loading");
      w.desk.waiting("listTrash").resolve(LISTING);
      await loading;
      expect(w.store.view).toMatchObject({ status: "ready", count: 2 });
      expect(w.store.view.rows.map((row) => `${row.type}:${row.id}`)).toEqual(["book:40", "draft:7"]);
    });

    it.each([
      [false, true],
      [true, false],
    ])("does nothing while served is %s and online is %s", async (served, online) => {
      const w = world(served, online);
      await w.store.refresh();
      expect(w.desk.trace).toEqual([]);
      expect(w.store.view).toMatchObject({ status: "idle", count: null });
    });

    it("keeps a shown listing when a reload fails, and fails only without one", async () => {
      const w = world();
      w.desk.fail("listTrash", serviceError("server_error", 500));
      await w.store.refresh();
      expect(w.store.view.status).toBe("failed");
      w.desk.reply("listTrash", LISTING);
      await w.store.refresh();
      w.desk.fail("listTrash", serviceError("server_error", 500));
      await w.store.refresh();
      expect(w.store.view).toMatchObject({ status: "ready", count: 2 });
    });

    it("drops a reply or failure that is not for the latest reload", async () => {
      const w = world();
      const first = w.store.refresh();
      const second = w.store.refresh();
      const [older, newer] = w.desk.held;
      newer!.resolve(LISTING);
      await second;
      older!.reject(serviceError("server_error", 500));
      await first;
      const third = w.store.refresh();
      const fourth = w.store.refresh();
      const [stale, latest] = w.desk.held;
      latest!.resolve({ drafts: [], projects: [] });
      await fourth;
      stale!.resolve(LISTING);
      await third;
      expect(w.store.view).toMatchObject({ status: "ready", count: 0, rows: [] });
    });
  });

  describe("the notice", () => {
    it("shows each notice under a new key, clearing only by that key or its target", () => {
      const { store } = world();
      store.showNotice({ kind: "moved", target: { type: "draft", id: 7, wasInBook: false, word: "poem" } });
      expect(store.view.notice).toEqual({ kind: "moved", target: { type: "draft", id: 7, wasInBook: false, word: "poem" }, key: 1 });
      store.say("Resolve its unsent changes first.", "alert");
      expect(store.view.notice).toEqual({
        kind: "said",
        text: "Resolve its unsent changes first.",
        tone: "alert",
        restoreBookId: null,
        takeFocus: true,
        key: 2,
      });
      store.clearNotice(1);
      store.clearMovedFor({ type: "draft", id: 7 });
      expect(store.view.notice?.key).toBe(2);
      store.clearNotice(2);
      expect(store.view.notice).toBeNull();

      store.showNotice({ kind: "moved", target: { type: "book", id: 40 } });
      store.clearMovedFor({ type: "draft", id: 40 });
      expect(store.view.notice?.key).toBe(3);
      store.clearMovedFor({ type: "book", id: 40 });
      expect(store.view.notice).toBeNull();
      store.say("Restored as a loose poem. Its book is still in Trash.", "polite", 40, false);
      expect(store.view.notice).toMatchObject({ restoreBookId: 40, takeFocus: false, key: 4 });
    });
  });
});
