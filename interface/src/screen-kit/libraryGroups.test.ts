import { describe, expect, it } from "vitest";
import { type Project } from "../contract";
import { replySamples } from "../contract/samples";
import type { CapabilityState } from "../session";
import type { LocalDocument } from "../writing-core";
import { localDoc } from "../writing-core/testing/fixtures";
import { groupLibrary, otherBooks, setAsideCount, type LibraryGroups } from "./libraryGroups";

const AT = "2026-03-01T10:00:00Z";
const book = (id: number, title = `Book ${id}`): Project => ({ ...(replySamples.Project as Project), id, title });
const doc = (localId: string, over: Partial<LocalDocument> = {}) => localDoc({ localId, id: null, ...over });
const ids = (entries: readonly { doc: LocalDocument }[]) => entries.map((entry) => entry.doc.localId);

function group(
  documents: LocalDocument[],
  over: { capability?: CapabilityState; active?: Project[]; setAside?: Project[]; positions?: [number, number][] } = {},
): LibraryGroups {
  return groupLibrary({
    documents,
    projectsCapability: over.capability ?? "available",
    activeBooks: over.active ?? [],
    setAsideBooks: over.setAside ?? [],
    positions: new Map(over.positions ?? []),
  });
}

describe("groupLibrary", () => {
  it("puts each draft in the first place that fits: Trash, set aside, its book, loose", () => {
    const groups = group(
      [
        doc("trashed", { deletedAt: AT, archivedAt: AT, projectId: 1 }),
        doc("aside", { archivedAt: AT, projectId: 1 }),
        doc("filed", { projectId: 1 }),
        doc("unknown-book", { projectId: 9 }),
        doc("loose"),
      ],
      { active: [book(1)] },
    );
    expect(ids(groups.trashed)).toEqual(["trashed"]);
    expect(ids(groups.setAside.pieces)).toEqual(["aside"]);
    expect(groups.projects.map((g) => [g.project.id, ids(g.pieces)])).toEqual([[1, ["filed"]]]);
    expect(ids(groups.loose)).toEqual(["unknown-book", "loose"]);
    expect(groups.looseAlways).toBe(false);
  });

  it("never counts a draft gone from the service as trashed", () => {
    const groups = group([doc("gone", { deletedAt: AT, serverGoneAt: AT, projectId: 1 })], { active: [book(1)] });
    expect(groups.trashed).toEqual([]);
    expect(ids(groups.projects[0]!.pieces)).toEqual(["gone"]);
  });

  it("keeps the books' order, with empty groups, and orders pieces by known position first", () => {
    const groups = group(
      [
        doc("no-id", { projectId: 2 }),
        doc("third", { id: 30, projectId: 2 }),
        doc("unplaced", { id: 40, projectId: 2 }),
        doc("first", { id: 10, projectId: 2 }),
      ],
      { active: [book(2), book(1)], positions: [[30, 3], [10, 0]] },
    );
    expect(groups.projects.map((g) => [g.project.id, ids(g.pieces)])).toEqual([
      [2, ["first", "third", "no-id", "unplaced"]],
      [1, []],
    ]);
  });

  it.each(["absent", "unknown"] as const)("without books (%s) every filed draft is loose", (capability) => {
    const groups = group([doc("filed", { projectId: 1 })], { capability, active: [book(1)], setAside: [book(2)] });
    expect(groups.projects).toEqual([]);
    expect(groups.setAside.projects).toEqual([]);
    expect(ids(groups.loose)).toEqual(["filed"]);
    expect(groups.looseAlways).toBe(true);
  });

  it.each([
    ["nothing at all", [], [], [], true],
    ["only an empty book", [], [book(1)], [], false],
    ["only a set-aside book", [], [], [book(2)], false],
    ["only a set-aside draft", [doc("aside", { archivedAt: AT })], [], [], false],
  ] as const)("looseAlways with %s is %s", (_case, documents, active, setAside, looseAlways) => {
    expect(group([...documents], { active: [...active], setAside: [...setAside] }).looseAlways).toBe(looseAlways);
  });

  it("counts set-aside drafts and books together", () => {
    const groups = group([doc("a", { archivedAt: AT }), doc("b", { archivedAt: AT })], { setAside: [book(3)] });
    expect(setAsideCount(groups)).toBe(3);
  });
});

describe("otherBooks", () => {
  it("leaves out the current book only", () => {
    const active = [book(1), book(2), book(3)];
    expect(otherBooks({ active, current: 2 }).map((b) => b.id)).toEqual([1, 3]);
    expect(otherBooks({ active, current: null }).map((b) => b.id)).toEqual([1, 2, 3]);
  });
});
