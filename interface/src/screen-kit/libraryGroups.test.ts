import { describe, expect, it } from "vitest";
import { type Project } from "../contract";
import { replySamples } from "../contract/samples";
import type { CapabilityState } from "../session";
import type { LocalDocument } from "../writing-core";
import { placeWithStep } from "../writing-core/provider/listingSteps";
import { sortLibraryDocuments } from "../writing-core/provider/sortLibraryDocuments";
import { localDoc, T0, T1, T2 } from "../writing-core/testing/fixtures";
import { groupLibrary, otherBooks, regroupLibrary, setAsideCount, type LibraryGroupInput, type LibraryGroups } from "./libraryGroups";

const AT = "2026-03-01T10:00:00Z";
const book = (id: number, title = `Book ${id}`): Project => ({ ...(replySamples.Project as Project), id, title });
const doc = (localId: string, over: Partial<LocalDocument> = {}) => localDoc({ localId, id: null, ...over });
const ids = (docs: readonly LocalDocument[]) => docs.map((d) => d.localId);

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

describe("regroupLibrary", () => {
  const T3 = "2026-01-05T12:00:00.000Z";
  const books = { projectsCapability: "available" as const, activeBooks: [book(1), book(2)], setAsideBooks: [book(3)], positions: new Map([[12, 0], [11, 1]]) };
  const library = sortLibraryDocuments([
    doc("typed", { id: 1, editedAt: T3 }),
    doc("loose", { id: 2, editedAt: "2026-01-05T11:30:00.000Z" }),
    doc("filed-b", { id: 11, projectId: 1, editedAt: T2 }),
    doc("filed-a", { id: 12, projectId: 1, editedAt: "2026-01-05T10:30:00.000Z" }),
    doc("other-book", { id: 13, projectId: 2, editedAt: T1 }),
    doc("aside", { id: 20, archivedAt: T0, editedAt: T1 }),
    doc("trashed", { id: 30, deletedAt: T0, editedAt: T0 }),
    doc("gone", { id: 40, serverGoneAt: T0, editedAt: T0 }),
  ]);
  const record = (localId: string) => library.find((d) => d.localId === localId)!;
  /// Each row changes one draft of the library; `kept` names the groups that must stay the very
  /// lists they were (a change in place touches only its own group).
  const cases: Array<[string, string, LocalDocument | null, Array<keyof LibraryGroups | "book 1" | "book 2">]> = [
    ["new words in the newest draft", "typed", { ...record("typed"), body: "more words" }, ["book 1", "book 2", "setAside", "trashed"]],
    ["new words in a book's piece that keeps its place", "filed-a", { ...record("filed-a"), body: "more" }, ["book 2", "loose", "setAside", "trashed"]],
    ["new words in a set-aside draft", "aside", { ...record("aside"), body: "more" }, ["book 1", "book 2", "loose", "trashed"]],
    ["a title change that moves the draft to the top", "loose", { ...record("loose"), title: "Renamed", editedAt: "2026-01-06T00:00:00.000Z" }, []],
    ["a title change that keeps its place", "loose", { ...record("loose"), title: "Renamed" }, ["book 1", "book 2", "setAside", "trashed"]],
    ["trashing a draft", "loose", { ...record("loose"), deletedAt: T3 }, []],
    ["moving a piece to the other book", "filed-b", { ...record("filed-b"), projectId: 2 }, []],
    ["taking a piece out of its book", "filed-b", { ...record("filed-b"), projectId: null }, []],
    ["restoring a draft from Trash", "trashed", { ...record("trashed"), deletedAt: null }, []],
    ["setting a draft aside", "typed", { ...record("typed"), archivedAt: T3 }, []],
    ["a new draft", "new", doc("new", { editedAt: "2026-01-06T00:00:00.000Z" }), []],
    ["an older edit time that moves the draft down", "typed", { ...record("typed"), editedAt: "2025-12-01T00:00:00.000Z" }, []],
    ["a draft gone from the service in its place", "loose", { ...record("loose"), serverGoneAt: T3 }, ["book 1", "book 2", "setAside", "trashed"]],
    ["a trashed draft gone from the service", "trashed", { ...record("trashed"), serverGoneAt: T3 }, []],
    ["a piece given a new service id", "filed-a", { ...record("filed-a"), id: 99 }, []],
    ["a draft leaving the list", "aside", null, []],
  ];
  const listOf = (groups: LibraryGroups, name: keyof LibraryGroups | "book 1" | "book 2") =>
    name === "book 1" ? groups.projects[0]!.pieces : name === "book 2" ? groups.projects[1]!.pieces : name === "setAside" ? groups.setAside.pieces : groups[name];

  it.each(cases)("%s gives the groups a whole grouping gives", (_name, localId, changed, kept) => {
    const input: LibraryGroupInput = { documents: library, ...books };
    const previous = { input, groups: groupLibrary(input) };
    const next: LibraryGroupInput = { ...input, documents: placeWithStep(library, localId, changed).documents };
    const regrouped = regroupLibrary(previous, next);
    expect(regrouped).toEqual(groupLibrary(next));
    for (const name of kept) expect(listOf(regrouped, name)).toBe(listOf(previous.groups, name));
  });

  it("groups whole when the books changed beside the draft, or the listing did not come from the last one", () => {
    const input: LibraryGroupInput = { documents: library, ...books };
    const previous = { input, groups: groupLibrary(input) };
    const typed = placeWithStep(library, "typed", { ...record("typed"), body: "more" }).documents;
    const renamedBooks = [book(1, "Renamed"), book(2)];
    expect(regroupLibrary(previous, { ...input, documents: typed, activeBooks: renamedBooks })).toEqual(
      groupLibrary({ ...input, documents: typed, activeBooks: renamedBooks }),
    );
    const unrelated = placeWithStep(placeWithStep(library, "loose", null).documents, "typed", { ...record("typed"), body: "more" }).documents;
    expect(regroupLibrary(previous, { ...input, documents: unrelated })).toEqual(groupLibrary({ ...input, documents: unrelated }));
  });

  it("agrees with a whole grouping over a long run of changes, each grouped from the last", () => {
    let seed = 23;
    const random = (n: number) => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed % n;
    };
    const times = [T0, T1, T2, T3];
    const maybe = (one: number, value: string) => (random(one) === 0 ? value : null);
    let input: LibraryGroupInput = { documents: [], ...books };
    let previous = { input, groups: groupLibrary(input) };
    for (let step = 0; step < 800; step++) {
      const n = random(30);
      const listed = input.documents.find((d) => d.localId === `d${n}`);
      // Most changes are new words in a draft already listed, as while typing.
      const changed =
        random(8) === 0
          ? null
          : listed !== undefined && random(3) > 0
            ? { ...listed, body: `words ${step}` }
            : doc(`d${n}`, {
                id: random(5) === 0 ? null : 10 + random(4),
                editedAt: times[random(times.length)]!,
                projectId: random(3) === 0 ? null : 1 + random(3),
                archivedAt: maybe(5, T0),
                deletedAt: maybe(5, T0),
                serverGoneAt: maybe(7, T0),
              });
      input = { ...input, documents: placeWithStep(input.documents, `d${n}`, changed).documents };
      const regrouped = regroupLibrary(previous, input);
      expect(regrouped).toEqual(groupLibrary(input));
      previous = { input, groups: regrouped };
    }
  });
});

describe("otherBooks", () => {
  it("leaves out the current book only", () => {
    const active = [book(1), book(2), book(3)];
    expect(otherBooks({ active, current: 2 }).map((b) => b.id)).toEqual([1, 3]);
    expect(otherBooks({ active, current: null }).map((b) => b.id)).toEqual([1, 2, 3]);
  });
});
