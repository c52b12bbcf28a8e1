import { describe, expect, it } from "vitest";
import { HandOverFailedError } from "../../editor/handOver";
import { deleteGoneSentence, filingSentence, keepOutcomeSentence, keptSentence } from "./goneSentences";

const BOOK_GONE = "Its book is in Trash or deleted, so the new piece is loose.";
const BOOK_FAILED = "The new piece couldn't go back into its book, so it's loose. Move it from its row's menu.";
const FORM_FAILED = "The new piece's poem form couldn't be set again. Pick it in the Scaffold tab.";
const MISSING = "That piece is no longer on this desk. It was already kept or deleted.";
const NOT_GONE = "Lumeno has this piece again, so nothing was deleted.";
const GENERIC = "That couldn't be done on this desk. Nothing was lost; try again.";

describe("the gone flows' sentences", () => {
  it("tell whether a kept piece goes back into a book", () => {
    expect(keptSentence({ localId: "c", filing: { projectId: null, formSlug: "haiku" } })).toBe("Kept as a new piece.");
    expect(keptSentence({ localId: "c", filing: { projectId: 4, formSlug: null } })).toBe(
      "Kept as a new piece. It goes back at the end of its book once Lumeno has it; if that fails, it stays loose.",
    );
  });

  it.each([
    [{ book: "restored", form: "restored" }, null],
    [{ book: "not_sent", form: "none" }, null],
    [{ book: "moved_by_member", form: "none" }, null],
    [{ book: "book_gone", form: "none" }, BOOK_GONE],
    [{ book: "failed", form: "restored" }, BOOK_FAILED],
    [{ book: "none", form: "failed" }, FORM_FAILED],
    [{ book: "book_gone", form: "failed" }, `${BOOK_GONE} ${FORM_FAILED}`],
    [{ book: "failed", form: "failed" }, `${BOOK_FAILED} ${FORM_FAILED}`],
  ] as const)("join the filing sentences of %j", (outcome, sentence) => {
    expect(filingSentence(outcome)).toBe(sentence);
  });

  it.each([
    [{ outcome: "kept", result: { localId: "c", filing: { projectId: null, formSlug: null } } }, null],
    [{ outcome: "missing" }, MISSING],
    [{ outcome: "not_gone" }, NOT_GONE],
    [{ outcome: "failed", error: new HandOverFailedError("too_long") }, "This piece is over the length limit, so it can't be kept as a new piece until it's shortened."],
    [{ outcome: "failed", error: new HandOverFailedError("not_saved") }, GENERIC],
    [{ outcome: "failed", error: new Error("writing-core: keepAsNew could not finish (x)") }, GENERIC],
  ] as const)("map the keep outcome %j", (outcome, sentence) => {
    expect(keepOutcomeSentence(outcome)).toBe(sentence);
  });

  it.each([
    [{ outcome: "deleted" }, "Deleted from this desk.", "polite"],
    [{ outcome: "not_gone" }, NOT_GONE, "polite"],
    [{ outcome: "missing" }, MISSING, "polite"],
    [{ outcome: "refused" }, "That piece couldn't be deleted just now. Try again.", "alert"],
    [{ outcome: "failed", error: new Error("x") }, "That piece couldn't be deleted just now. Try again.", "alert"],
  ] as const)("map the delete outcome %j", (outcome, text, tone) => {
    expect(deleteGoneSentence(outcome)).toEqual({ text, tone });
  });
});
