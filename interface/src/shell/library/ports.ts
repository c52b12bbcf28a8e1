/// The slices of the desk client and the engine that the library flows reach, so every flow
/// runs against the real ones or against small fakes.

import type { Engine, FilingUpdate } from "../../writing-core";
import type { DeskApiClient } from "../../session/deskApiClient";

export type { HandOver } from "../../screen-kit/shellContext";

export type TrashFlowClient = Pick<
  DeskApiClient,
  "deleteDraft" | "restoreDraft" | "purgeDraft" | "deleteProject" | "restoreProject" | "purgeProject"
>;

export type TrashFlowEngine = Pick<
  Engine,
  "getDocument" | "listDocuments" | "flush" | "markDeleted" | "markRestored" | "pull" | "pullAll" | "forgetDocument" | "adoptFiling"
>;

export type ProjectsClient = Pick<
  DeskApiClient,
  "listProjects" | "getProject" | "createProject" | "updateProject" | "archiveProject" | "deleteProject" | "createPiece" | "reorderPieces" | "movePiece"
>;

/// The engine provider's operations the book list uses to bring the library in line.
export interface ProjectsEngine {
  refresh(): Promise<void>;
  adoptFiling(updates: readonly FilingUpdate[]): Promise<void>;
}

export type TrashClient = Pick<DeskApiClient, "listTrash">;
