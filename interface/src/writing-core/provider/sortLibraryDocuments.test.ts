import { describe, expect, it } from "vitest";
import type { LocalDocument } from "../records";
import { localDoc, T0, T1, T2 } from "../testing/fixtures";
import { placeInLibraryOrder, sortLibraryDocuments } from "./sortLibraryDocuments";

describe("sortLibraryDocuments", () => {
  it("lists drafts not set aside first, newest edit first, then set-aside drafts the same way", () => {
    const input = [
      localDoc({ localId: "old-archived", editedAt: T0, archivedAt: T2 }),
      localDoc({ localId: "old", editedAt: T0 }),
      localDoc({ localId: "new-archived", editedAt: T2, archivedAt: T0 }),
      localDoc({ localId: "newest", editedAt: T2 }),
      localDoc({ localId: "middle", editedAt: T1 }),
    ];
    const sorted = sortLibraryDocuments(input);
    expect(sorted.map((doc) => doc.localId)).toEqual(["newest", "middle", "old", "new-archived", "old-archived"]);
    expect(input[0]!.localId).toBe("old-archived");
  });
});

/// The order a whole sort gives after one draft changed: the other drafts, then the new record.
function resorted(sorted: readonly LocalDocument[], localId: string, doc: LocalDocument | null): LocalDocument[] {
  const others = sorted.filter((entry) => entry.localId !== localId);
  return sortLibraryDocuments(doc === null ? others : [...others, doc]);
}

describe("placeInLibraryOrder", () => {
  const library = sortLibraryDocuments([
    localDoc({ localId: "a", editedAt: T2 }),
    localDoc({ localId: "b", editedAt: T1 }),
    localDoc({ localId: "c", editedAt: T1 }),
    localDoc({ localId: "d", editedAt: T0 }),
    localDoc({ localId: "e", editedAt: T2, archivedAt: T0 }),
    localDoc({ localId: "f", editedAt: T0, archivedAt: T0 }),
  ]);
  const cases: Array<[string, string, LocalDocument | null]> = [
    ["an edit moves the oldest draft to the top", "d", localDoc({ localId: "d", editedAt: "2026-01-05T12:00:00.000Z" })],
    ["an edit of the newest keeps it first", "a", localDoc({ localId: "a", editedAt: "2026-01-05T12:00:00.000Z" })],
    ["a change that keeps its edit time goes last among the drafts of that time", "b", localDoc({ localId: "b", editedAt: T1, title: "Renamed" })],
    ["a draft joining drafts of the same time goes after them", "new", localDoc({ localId: "new", editedAt: T1 })],
    ["a set-aside draft goes among the set-aside ones", "b", localDoc({ localId: "b", editedAt: T1, archivedAt: T2 })],
    ["a draft taken back from set-aside goes among the others", "f", localDoc({ localId: "f", editedAt: T0 })],
    ["a new set-aside draft older than all goes last", "new", localDoc({ localId: "new", editedAt: "2025-01-01T00:00:00.000Z", archivedAt: T0 })],
    ["a draft leaving the list is taken out", "c", null],
    ["a draft not listed and not listed now changes nothing", "nobody", null],
  ];
  it.each(cases)("%s, as a whole sort would place it", (_name, localId, doc) => {
    const placed = placeInLibraryOrder(library, localId, doc);
    expect(placed.map((entry) => entry.localId)).toEqual(resorted(library, localId, doc).map((entry) => entry.localId));
    expect(placed).not.toBe(library);
  });

  it("agrees with a whole sort over a long run of changes, ties included", () => {
    let seed = 19;
    const random = (n: number) => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed % n;
    };
    // Few distinct times, so most changes land among drafts of equal time.
    const times = [T0, T1, T2, "2026-01-05T12:00:00.000Z"];
    let placed: LocalDocument[] = [];
    let whole: LocalDocument[] = [];
    for (let step = 0; step < 600; step++) {
      const localId = `d${random(40)}`;
      const doc =
        random(6) === 0 ? null : localDoc({ localId, editedAt: times[random(times.length)]!, archivedAt: random(4) === 0 ? T0 : null });
      placed = placeInLibraryOrder(placed, localId, doc);
      whole = resorted(whole, localId, doc);
      expect(placed.map((entry) => entry.localId)).toEqual(whole.map((entry) => entry.localId));
    }
  });
});
