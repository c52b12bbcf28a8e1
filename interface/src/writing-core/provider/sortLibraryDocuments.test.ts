import { describe, expect, it } from "vitest";
import { localDoc, T0, T1, T2 } from "../testing/fixtures";
import { sortLibraryDocuments } from "./sortLibraryDocuments";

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
