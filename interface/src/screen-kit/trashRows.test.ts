import { describe, expect, it } from "vitest";
import { type TrashListing } from "../contract";
import { replySamples } from "../contract/samples";
import { trashRows, trashWord } from "./trashRows";

const UTC = { locale: "en-GB", timeZone: "UTC" };
const sampleListing = replySamples.TrashListing as TrashListing;
const draftBase = sampleListing.drafts[0]!;
const bookBase = sampleListing.projects[0]!;

function draft(id: number, fields: Partial<TrashListing["drafts"][number]>) {
  return { ...draftBase, id, ...fields };
}
function book(id: number, fields: Partial<TrashListing["projects"][number]>) {
  return { ...bookBase, id, ...fields };
}

describe("trashWord", () => {
  it.each([
    ["poem", false, "poem"],
    ["poem", true, "poem"],
    ["story", true, "chapter"],
    ["story", false, "story"],
  ] as const)("%s in a book %s is a %s", (kind, inBook, word) => {
    expect(trashWord(kind, inBook)).toBe(word);
  });
});

describe("trashRows", () => {
  it("orders drafts and books together, newest deletion first", () => {
    const rows = trashRows(
      {
        drafts: [draft(1, { deletedAt: "2026-03-01T10:00:00Z" }), draft(2, { deletedAt: "2026-03-03T10:00:00Z" })],
        projects: [book(7, { deletedAt: "2026-03-02T10:00:00Z" })],
      },
      UTC,
    );
    expect(rows.map((row) => `${row.type}:${row.id}`)).toEqual(["draft:2", "book:7", "draft:1"]);
  });

  it("describes a draft by its word and deletion day", () => {
    const [poem, chapter, story] = trashRows(
      {
        drafts: [
          draft(1, { kind: "poem", title: "  ", deletedAt: "2026-03-03T10:00:00Z" }),
          draft(2, { kind: "story", projectId: 7, title: " Night ", deletedAt: "2026-03-02T10:00:00Z" }),
          draft(3, { kind: "story", projectId: null, deletedAt: "2026-03-01T10:00:00Z" }),
        ],
        projects: [],
      },
      UTC,
    );
    expect(poem).toMatchObject({ title: "Untitled", word: "poem", meta: "Poem · 3 Mar 2026", inBook: false });
    expect(chapter).toMatchObject({ title: "Night", word: "chapter", meta: "Chapter · 2 Mar 2026", inBook: true });
    expect(story).toMatchObject({ word: "story", meta: "Story · 1 Mar 2026", bookInTrash: false });
  });

  it("marks a draft whose book is in the listing too", () => {
    const rows = trashRows(
      {
        drafts: [draft(1, { projectId: 7 }), draft(2, { projectId: 8 })],
        projects: [book(7, {})],
      },
      UTC,
    );
    const byId = new Map(rows.filter((row) => row.type === "draft").map((row) => [row.id, row]));
    expect(byId.get(1)).toMatchObject({ bookInTrash: true });
    expect(byId.get(2)).toMatchObject({ bookInTrash: false });
  });

  it.each([
    ["story", 1, "Prose book · 1 chapter · 2 Mar 2026"],
    ["poem_collection", 0, "Poetry collection · 0 poems · 2 Mar 2026"],
    ["poem_collection", 1204, "Poetry collection · 1,204 poems · 2 Mar 2026"],
  ] as const)("describes a %s book of %d pieces", (kind, pieceCount, meta) => {
    const [row] = trashRows({ drafts: [], projects: [book(7, { kind, pieceCount, deletedAt: "2026-03-02T10:00:00Z" })] }, UTC);
    expect(row).toMatchObject({ type: "book", kind, pieceCount, meta });
  });
});
