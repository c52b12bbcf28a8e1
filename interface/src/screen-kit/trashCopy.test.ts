import { describe, expect, it } from "vitest";
import { DeskApiError } from "../session";
import { bookErrorSentence, deleteGate, type DeleteGateInput } from "./deleteGate";
import { looseRestoreSentence, purgeFailure, purgeQuestion, reachSentence, restoreFailure, TRASH_TEXT } from "./trashCopy";
import type { TrashBookRow, TrashDraftRow } from "./trashRows";

const poemRow: TrashDraftRow = {
  type: "draft",
  id: 5,
  title: "Heron",
  word: "poem",
  meta: "Poem · 1 Mar 2026",
  rev: 3,
  deletedAt: "2026-03-01T10:00:00Z",
  inBook: false,
  bookInTrash: false,
};
const chapterRow: TrashDraftRow = { ...poemRow, word: "chapter", inBook: true, bookInTrash: true };
const storyRow: TrashDraftRow = { ...poemRow, word: "story" };
const proseBook: TrashBookRow = {
  type: "book",
  id: 9,
  title: "Salt",
  kind: "story",
  meta: "",
  pieceCount: 1,
  deletedAt: "2026-03-01T10:00:00Z",
};
const collection: TrashBookRow = { ...proseBook, kind: "poem_collection", pieceCount: 3 };

class FlowError extends Error {
  constructor(
    readonly code: string,
    readonly keptLocalCopy = false,
  ) {
    super(code);
  }
}

const service = (code: string, projectId?: number) => new DeskApiError(code, { status: 409, projectId });

describe("deleteGate", () => {
  const ok: DeleteGateInput = { synced: true, unresolved: false, capability: "available", online: true, blockedReason: "Needs a connection" };
  it.each([
    ["no server id comes first, without a reason", { synced: false, unresolved: true, capability: "absent" }, false, null],
    ["unsent changes before any capability or connection", { unresolved: true, capability: "absent", online: false }, false, "Resolve its unsent changes first."],
    ["an absent capability", { capability: "absent", online: false }, false, "Soon"],
    ["offline", { online: false }, false, "Needs a connection"],
    ["an unknown capability", { capability: "unknown" }, false, "Needs a connection"],
    ["everything in order", {}, true, null],
  ] as const)("%s", (_case, over, canDelete, reason) => {
    expect(deleteGate({ ...ok, ...over })).toEqual({ canDelete, reason });
  });
});

describe("bookErrorSentence", () => {
  it("speaks only to a stale order", () => {
    expect(bookErrorSentence(service("order_stale"))).toBe("The order is out of date — reload and try again.");
    expect(bookErrorSentence(service("not_found"))).toBeNull();
    expect(bookErrorSentence(new FlowError("order_stale"))).toBeNull();
  });
});

describe("reachSentence", () => {
  it.each([
    [service("rate_limited"), "Too many requests. Try again shortly."],
    [new DeskApiError("network"), "Couldn't reach desk.example."],
    [new Error("boom"), "Couldn't reach desk.example."],
  ])("%s", (error, sentence) => {
    expect(reachSentence(error, "desk.example")).toBe(sentence);
  });
});

describe("restoreFailure", () => {
  it.each([
    ["gone, nothing kept", new FlowError("gone_forever"), poemRow, "This piece was deleted forever from Lumeno.", null],
    ["gone, words kept", new FlowError("gone_forever", true), poemRow, "This piece was deleted forever from Lumeno. Its words are still on this desk.", null],
    ["not found", service("not_found"), proseBook, "This piece was deleted forever from Lumeno.", null],
    ["a poem in a trashed book", service("in_trashed_book", 9), poemRow, "This poem belongs to a book in Trash. Restore the book to bring it back.", 9],
    ["a chapter in a trashed book", service("in_trashed_book", 9), chapterRow, "This chapter belongs to a book in Trash. Restore the book to bring it back.", 9],
  ] as const)("%s", (_case, error, target, sentence, restoreBookId) => {
    expect(restoreFailure(error, target)).toEqual({ sentence, restoreBookId });
  });

  it.each([
    ["a book refused for its book", service("in_trashed_book", 9), proseBook],
    ["a network failure", new DeskApiError("network"), poemRow],
    ["a flow error named like a service code", new FlowError("not_found"), poemRow],
  ] as const)("leaves %s to the caller", (_case, error, target) => {
    expect(restoreFailure(error, target)).toBeNull();
  });
});

describe("purgeFailure", () => {
  it.each([
    ["unsent draft", new FlowError("unsent_writing"), storyRow, "This story has changes on this desk that Lumeno does not have yet. Restore it and look before deleting it forever."],
    ["unsent book", new FlowError("unsent_writing"), collection, "This book has changes on this desk that Lumeno does not have yet. Restore it and look before deleting it forever."],
    ["stale prose book", service("rev_stale"), proseBook, "A chapter changed after this book went to Trash. Restore the book to look, then trash it again to delete it forever."],
    ["stale collection", service("rev_stale"), collection, "A poem changed after this book went to Trash. Restore the book to look, then trash it again to delete it forever."],
    ["stale draft", service("rev_stale"), poemRow, "It changed after it went to Trash. Restore it to look, then trash it again to delete it forever."],
    ["draft no longer in Trash", service("not_found"), chapterRow, "This chapter is no longer in Trash. It was restored on another device, or deleted forever from Lumeno."],
    ["anything else", new DeskApiError("timeout"), poemRow, null],
  ] as const)("%s", (_case, error, row, sentence) => {
    expect(purgeFailure(error, row)).toBe(sentence);
  });
});

describe("purgeQuestion", () => {
  it.each([
    [poemRow, "Delete this poem forever?", "Its versions and share links go with it."],
    [proseBook, "Delete this book and its 1 chapter forever?", "Their versions and share links go with them."],
    [{ ...collection, pieceCount: 1_204 }, "Delete this book and its 1,204 poems forever?", "Their versions and share links go with them."],
  ] as const)("%o", (row, question, rest) => {
    expect(purgeQuestion(row)).toEqual({ question, rest });
  });
});

describe("looseRestoreSentence", () => {
  it.each([
    [true, { projectId: null, kind: "story" }, "Restored as a loose story. Its book is still in Trash."],
    [true, { projectId: 4, kind: "poem" }, null],
    [false, { projectId: null, kind: "poem" }, null],
  ] as const)("was in a book %s, restored into %o", (wasInBook, restored, sentence) => {
    expect(looseRestoreSentence(wasInBook, restored)).toBe(sentence);
  });
});

describe("TRASH_TEXT", () => {
  it("builds its counted and named texts", () => {
    expect(TRASH_TEXT.buttonWithCount(1_200)).toBe("Trash (1,200)");
    expect(TRASH_TEXT.restoreName("Heron")).toBe("Restore: Heron");
    expect(TRASH_TEXT.bookInTrashNote("story")).toBe(
      "Its book is in Trash. Restore the book first to put this chapter back in it.",
    );
  });
});
