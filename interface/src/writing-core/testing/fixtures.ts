/// Small record builders; each test names only the fields it cares about.

import type { ServerDocument } from "../../contract";
import type { LocalDocument, PendingOp } from "../records";
import { words } from "./harness";

export const T0 = "2026-01-05T09:00:00.000Z";
export const T1 = "2026-01-05T10:00:00.000Z";
export const T2 = "2026-01-05T11:00:00.000Z";

export function localDoc(over: Partial<LocalDocument> = {}): LocalDocument {
  return {
    id: 7,
    localId: "local-0001",
    kind: "poem",
    title: "Tide",
    contentJson: words("mine"),
    body: "mine",
    serverRev: 3,
    dirty: false,
    syncState: "synced",
    conflict: null,
    projectId: null,
    formSlug: null,
    archivedAt: null,
    editedAt: T0,
    updatedAt: T0,
    lastError: null,
    ...over,
  };
}

export function serverDoc(over: Partial<ServerDocument> = {}): ServerDocument {
  return {
    id: 7,
    ownerId: "writer-1",
    kind: "poem",
    title: "Tide",
    rev: 4,
    contentJson: words("theirs"),
    body: "theirs",
    projectId: null,
    formSlug: null,
    archivedAt: null,
    deletedAt: null,
    createdAt: T0,
    updatedAt: T1,
    ...over,
  };
}

export function saveOp(over: Partial<PendingOp> = {}, text = "mine", title = "Tide"): PendingOp {
  return {
    opId: "op-save-0001",
    localId: "local-0001",
    type: "save",
    baseRev: 3,
    payload: { type: "save", contentJson: words(text), title },
    createdAt: T0,
    attempts: 1,
    seq: 1,
    ...over,
  };
}

export function createOp(over: Partial<PendingOp> = {}, text = "mine", title = "Tide"): PendingOp {
  return {
    opId: "local-0001",
    localId: "local-0001",
    type: "create",
    baseRev: null,
    payload: { type: "create", kind: "poem", contentJson: words(text), title },
    createdAt: T0,
    attempts: 1,
    seq: 1,
    ...over,
  };
}
