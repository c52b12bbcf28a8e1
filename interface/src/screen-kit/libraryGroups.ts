/// The library as the sidebar and the library home group it: books, loose drafts, set-aside
/// items and Trash. Pure; reads no engine or provider state.

import type { Project, ServerId } from "../contract";
import type { CapabilityState } from "../session";
import { isGoneOnServer, type LocalDocument } from "../writing-core";

export interface LibraryEntry {
  readonly doc: LocalDocument;
}

export interface BookGroup {
  readonly project: Project;
  readonly pieces: readonly LibraryEntry[];
}

export interface LibraryGroups {
  /// One group per active book, in the books' order; empty unless books are available.
  readonly projects: readonly BookGroup[];
  readonly loose: readonly LibraryEntry[];
  readonly setAside: { readonly pieces: readonly LibraryEntry[]; readonly projects: readonly Project[] };
  /// Show "Loose drafts" even when empty: there is nothing else to show.
  readonly looseAlways: boolean;
  readonly trashed: readonly LibraryEntry[];
}

export interface LibraryGroupInput {
  readonly documents: readonly LocalDocument[];
  readonly projectsCapability: CapabilityState;
  readonly activeBooks: readonly Project[];
  readonly setAsideBooks: readonly Project[];
  /// A piece's position in its book, by draft id.
  readonly positions: ReadonlyMap<ServerId, number>;
}

function byPosition(pieces: LibraryEntry[], positions: ReadonlyMap<ServerId, number>): LibraryEntry[] {
  const positionOf = (entry: LibraryEntry) => (entry.doc.id === null ? undefined : positions.get(entry.doc.id));
  const placed = pieces.filter((entry) => positionOf(entry) !== undefined);
  const unplaced = pieces.filter((entry) => positionOf(entry) === undefined);
  placed.sort((a, b) => positionOf(a)! - positionOf(b)!);
  return [...placed, ...unplaced];
}

/// Groups the documents, each in the first place that fits: Trash, set aside, its book, loose.
/// A draft gone from the service is never counted as trashed; it stays where its filing puts it.
export function groupLibrary(input: LibraryGroupInput): LibraryGroups {
  const booksAvailable = input.projectsCapability === "available";
  const groups = new Map<ServerId, LibraryEntry[]>();
  if (booksAvailable) for (const book of input.activeBooks) groups.set(book.id, []);
  const loose: LibraryEntry[] = [];
  const setAsidePieces: LibraryEntry[] = [];
  const trashed: LibraryEntry[] = [];
  for (const doc of input.documents) {
    const entry = { doc };
    const group = doc.projectId === null ? undefined : groups.get(doc.projectId);
    if (doc.deletedAt && !isGoneOnServer(doc)) trashed.push(entry);
    else if (doc.archivedAt) setAsidePieces.push(entry);
    else if (group !== undefined) group.push(entry);
    else loose.push(entry);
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
  };
}

/// The active books a draft could move to: all but the one it is in.
export function otherBooks(input: { readonly active: readonly Project[]; readonly current: ServerId | null }): Project[] {
  return input.active.filter((book) => book.id !== input.current);
}

/// Set-aside drafts plus set-aside books.
export function setAsideCount(groups: LibraryGroups): number {
  return groups.setAside.pieces.length + groups.setAside.projects.length;
}
