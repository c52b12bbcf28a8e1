/// The library as the sidebar groups it: books, loose drafts, set-aside items and Trash. Pure;
/// reads no engine or provider state.

import type { Project, ServerId } from "../contract";
import type { CapabilityState } from "../session";
import { isGoneOnServer, type LocalDocument } from "../writing-core";
import { listingStep } from "../writing-core/provider/listingSteps";

export interface BookGroup {
  readonly project: Project;
  readonly pieces: readonly LocalDocument[];
}

export interface LibraryGroups {
  /// One group per active book, in the books' order; empty unless books are available.
  readonly projects: readonly BookGroup[];
  readonly loose: readonly LocalDocument[];
  readonly setAside: { readonly pieces: readonly LocalDocument[]; readonly projects: readonly Project[] };
  /// Show "Loose drafts" even when empty: there is nothing else to show.
  readonly looseAlways: boolean;
  readonly trashed: readonly LocalDocument[];
  /// The drafts the service no longer has, wherever they are grouped.
  readonly gone: number;
}

export interface LibraryGroupInput {
  readonly documents: readonly LocalDocument[];
  readonly projectsCapability: CapabilityState;
  readonly activeBooks: readonly Project[];
  readonly setAsideBooks: readonly Project[];
  /// A piece's position in its book, by draft id.
  readonly positions: ReadonlyMap<ServerId, number>;
}

/// Groups made from an input, kept to make the next input's groups from.
export interface LibraryGrouping {
  readonly input: LibraryGroupInput;
  readonly groups: LibraryGroups;
}

function byPosition(pieces: LocalDocument[], positions: ReadonlyMap<ServerId, number>): LocalDocument[] {
  const positionOf = (doc: LocalDocument) => (doc.id === null ? undefined : positions.get(doc.id));
  const placed = pieces.filter((doc) => positionOf(doc) !== undefined);
  const unplaced = pieces.filter((doc) => positionOf(doc) === undefined);
  placed.sort((a, b) => positionOf(a)! - positionOf(b)!);
  return [...placed, ...unplaced];
}

/// The group a draft goes in, the first that fits: Trash, set aside, its book, loose. A draft
/// gone from the service is never counted as trashed; it stays where its filing puts it.
type Place = "trashed" | "setAside" | "loose" | { readonly book: ServerId };

function placeOf(doc: LocalDocument, hasBook: (id: ServerId) => boolean): Place {
  if (doc.deletedAt && !isGoneOnServer(doc)) return "trashed";
  if (doc.archivedAt) return "setAside";
  if (doc.projectId !== null && hasBook(doc.projectId)) return { book: doc.projectId };
  return "loose";
}

/// Groups the documents, each in the first place that fits (see `placeOf`).
export function groupLibrary(input: LibraryGroupInput): LibraryGroups {
  const booksAvailable = input.projectsCapability === "available";
  const groups = new Map<ServerId, LocalDocument[]>();
  if (booksAvailable) for (const book of input.activeBooks) groups.set(book.id, []);
  const hasBook = (id: ServerId) => groups.has(id);
  const loose: LocalDocument[] = [];
  const setAsidePieces: LocalDocument[] = [];
  const trashed: LocalDocument[] = [];
  let gone = 0;
  for (const doc of input.documents) {
    if (isGoneOnServer(doc)) gone += 1;
    const place = placeOf(doc, hasBook);
    if (place === "trashed") trashed.push(doc);
    else if (place === "setAside") setAsidePieces.push(doc);
    else if (place === "loose") loose.push(doc);
    else groups.get(place.book)!.push(doc);
  }
  const projects = booksAvailable
    ? input.activeBooks.map((project) => ({ project, pieces: byPosition(groups.get(project.id) ?? [], input.positions) }))
    : [];
  const setAsideProjects = booksAvailable ? [...input.setAsideBooks] : [];
  return {
    projects,
    loose,
    setAside: { pieces: setAsidePieces, projects: setAsideProjects },
    looseAlways: projects.length === 0 && setAsidePieces.length === 0 && setAsideProjects.length === 0,
    trashed,
    gone,
  };
}

function samePlace(a: Place, b: Place): boolean {
  return typeof a === "string" || typeof b === "string" ? a === b : a.book === b.book;
}

/// `list` with `before` replaced by `after`, or null when `before` is not in it.
function replaced(list: readonly LocalDocument[], before: LocalDocument, after: LocalDocument): LocalDocument[] | null {
  const at = list.indexOf(before);
  if (at < 0) return null;
  const next = [...list];
  next[at] = after;
  return next;
}

/// The groups of `input`, the same as `groupLibrary` makes. When `input`'s listing came from
/// `previous`'s by one draft's change that left the draft in its place and in its group (the
/// draft being typed into, at every commit), only that draft's group is made again, holding its
/// new record: every other group is the very list it was, so its rows are not drawn again, and a
/// commit costs the sidebar one group, not a pass over the whole library.
export function regroupLibrary(previous: LibraryGrouping | null, input: LibraryGroupInput): LibraryGroups {
  const step = listingStep(input.documents);
  if (previous === null || step === undefined || !step.inPlace || step.from !== previous.input.documents) return groupLibrary(input);
  const was = previous.input;
  const sameBooks =
    was.projectsCapability === input.projectsCapability &&
    was.activeBooks === input.activeBooks &&
    was.setAsideBooks === input.setAsideBooks &&
    was.positions === input.positions;
  const { before, after } = step;
  if (!sameBooks || before === undefined || after === null) return groupLibrary(input);
  const booksAvailable = input.projectsCapability === "available";
  const hasBook = (id: ServerId) => booksAvailable && input.activeBooks.some((book) => book.id === id);
  const place = placeOf(after, hasBook);
  // In a book, pieces go by their position, which is kept by the draft's service id.
  if (!samePlace(place, placeOf(before, hasBook)) || (typeof place !== "string" && before.id !== after.id)) return groupLibrary(input);
  const groups = previous.groups;
  const gone = groups.gone - (isGoneOnServer(before) ? 1 : 0) + (isGoneOnServer(after) ? 1 : 0);
  if (place === "trashed" || place === "loose") {
    const list = replaced(groups[place], before, after);
    return list === null ? groupLibrary(input) : { ...groups, [place]: list, gone };
  }
  if (place === "setAside") {
    const pieces = replaced(groups.setAside.pieces, before, after);
    return pieces === null ? groupLibrary(input) : { ...groups, setAside: { ...groups.setAside, pieces }, gone };
  }
  const at = groups.projects.findIndex((group) => group.project.id === place.book);
  const pieces = at < 0 ? null : replaced(groups.projects[at]!.pieces, before, after);
  if (pieces === null) return groupLibrary(input);
  const projects = [...groups.projects];
  projects[at] = { project: projects[at]!.project, pieces };
  return { ...groups, projects, gone };
}

/// The active books a draft could move to: all but the one it is in.
export function otherBooks(input: { readonly active: readonly Project[]; readonly current: ServerId | null }): Project[] {
  return input.active.filter((book) => book.id !== input.current);
}

/// Set-aside drafts plus set-aside books.
export function setAsideCount(groups: LibraryGroups): number {
  return groups.setAside.pieces.length + groups.setAside.projects.length;
}
