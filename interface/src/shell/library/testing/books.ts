/// Small book and piece records for the provider tests.

import type { Piece, Project, ProjectDetail } from "../../../contract";

export const T0 = "2026-01-05T09:00:00.000Z";
export const T1 = "2026-01-05T10:00:00.000Z";
export const T2 = "2026-01-05T11:00:00.000Z";

export function book(id: number, over: Partial<Project> = {}): Project {
  return {
    id,
    kind: "poem_collection",
    title: `Book ${id}`,
    description: "",
    archivedAt: null,
    deletedAt: null,
    createdAt: T0,
    updatedAt: T0,
    pieceCount: 0,
    ...over,
  };
}

export function piece(id: number, position: number, over: Partial<Piece> = {}): Piece {
  return {
    id,
    kind: "poem",
    title: `Piece ${id}`,
    rev: 1,
    projectId: 40,
    archivedAt: null,
    deletedAt: null,
    createdAt: T0,
    updatedAt: T1,
    position,
    versionCount: 0,
    ...over,
  };
}

export function detail(project: Project, pieces: Piece[] = []): ProjectDetail {
  return { project, pieces };
}
