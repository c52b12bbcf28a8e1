/// The value of the projects provider, and what it is outside one.

import { createContext } from "react";
import type { CreateProjectReply, Piece, Project, ProjectDetail, ProjectKind } from "../../contract";
import { LibraryFlowError } from "./errors";
import type { HandOver } from "./ports";

export type ProjectsStatus = "loading" | "ready" | "unavailable";

export interface ProjectsView {
  status: ProjectsStatus;
  /// The books in use, in the service's order.
  active: readonly Project[];
  /// The books set aside.
  archived: readonly Project[];
  /// A piece's position in its book, by draft id.
  positions: ReadonlyMap<number, number>;
  /// The latest detail of each book loaded, by book id.
  details: ReadonlyMap<number, ProjectDetail>;
  /// The account's `projects` capability is `available`.
  served: boolean;
}

export interface ProjectsOperations {
  refresh(): Promise<void>;
  getProject(id: number): Promise<ProjectDetail>;
  ensurePositions(project: Project): Promise<void>;
  createProject(kind: ProjectKind, title: string, options?: { withFirstChapter?: boolean }): Promise<CreateProjectReply>;
  updateProject(id: number, changes: { title?: string; description?: string }): Promise<Project>;
  archiveProject(id: number, archived: boolean): Promise<Project>;
  deleteProject(id: number): Promise<void>;
  /// The new draft's server id.
  createPiece(bookId: number, options?: { title?: string }): Promise<number>;
  reorderPieces(bookId: number, orderedDraftIds: readonly number[]): Promise<Piece[]>;
  /// `handOver` commits the words of the open draft first, when the draft being moved is open.
  movePiece(draftId: number, bookId: number | null, sourceBookId: number | null, handOver?: HandOver | null): Promise<void>;
}

export type ProjectsState = ProjectsView & ProjectsOperations;

const notServed = () => Promise.reject(new LibraryFlowError("projects_not_served"));

export const PROJECTS_OUTSIDE_PROVIDER: ProjectsState = {
  status: "unavailable",
  active: [],
  archived: [],
  positions: new Map(),
  details: new Map(),
  served: false,
  refresh: async () => undefined,
  ensurePositions: async () => undefined,
  getProject: notServed,
  createProject: notServed,
  updateProject: notServed,
  archiveProject: notServed,
  deleteProject: notServed,
  createPiece: notServed,
  reorderPieces: notServed,
  movePiece: notServed,
};

export const ProjectsContext = createContext<ProjectsState>(PROJECTS_OUTSIDE_PROVIDER);
