/// The engine's storage interface over one loaded library file. Every result is a copy and every
/// argument is copied in, so no caller can change stored state by holding on to an object.

import { StorageCorruptError, StorageRetiredError, UnsupportedDocumentError } from "./errors";
import type { JsonFile } from "./jsonFile";
import { LocalDocument, PendingOp } from "./records";

export interface LibraryStorage {
  quarantined(): Promise<string[]>;
  droppedOpCount(): Promise<number>;
  retire(): void;
  getDocument(localId: string): Promise<LocalDocument | null>;
  putDocument(doc: LocalDocument): Promise<void>;
  deleteDocument(localId: string): Promise<void>;
  listDocuments(): Promise<LocalDocument[]>;
  findByServerId(id: number): Promise<LocalDocument | null>;
  listPendingOps(): Promise<PendingOp[]>;
  putPendingOp(op: PendingOp): Promise<void>;
  deletePendingOp(opId: string): Promise<void>;
  getMeta(key: string): Promise<string | null>;
  putMeta(key: string, value: string): Promise<void>;
}

export interface LoadedSections {
  documents: Map<string, LocalDocument>;
  quarantine: Map<string, unknown>;
  pendingOps: Map<string, PendingOp>;
  meta: Map<string, string>;
  droppedOps: number;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function sectionOf(file: JsonFile, key: string): Record<string, unknown> {
  const value = file.get(key);
  return isPlainObject(value) ? value : {};
}

/// Validates every entry of the three sections. Bad documents are kept verbatim in quarantine
/// (the writer's words are never dropped); bad operations are dropped and counted, because an
/// operation that cannot be read cannot be sent either.
export function loadSections(file: JsonFile): LoadedSections {
  const documents = new Map<string, LocalDocument>();
  const quarantine = new Map<string, unknown>();
  for (const [key, raw] of Object.entries(sectionOf(file, "documents"))) {
    const parsed = LocalDocument.safeParse(raw);
    if (parsed.success && parsed.data.localId === key) documents.set(key, parsed.data);
    else quarantine.set(key, raw);
  }
  const pendingOps = new Map<string, PendingOp>();
  let droppedOps = 0;
  for (const [key, raw] of Object.entries(sectionOf(file, "pendingOps"))) {
    const parsed = PendingOp.safeParse(raw);
    if (parsed.success && parsed.data.opId === key) pendingOps.set(key, parsed.data);
    else droppedOps += 1;
  }
  const meta = new Map<string, string>();
  for (const [key, raw] of Object.entries(sectionOf(file, "meta"))) {
    if (typeof raw === "string") meta.set(key, raw);
  }
  return { documents, quarantine, pendingOps, meta, droppedOps };
}

/// Builds the storage over loaded sections; it writes through `file` until retired.
export function createLibraryStorage(file: JsonFile, sections: LoadedSections): LibraryStorage {
  const { documents, quarantine, pendingOps, meta } = sections;
  let retired = false;

  async function writeSection(key: "documents" | "pendingOps" | "meta"): Promise<void> {
    if (retired) throw new StorageRetiredError();
    let value: Record<string, unknown>;
    if (key === "documents") {
      value = {};
      for (const [localId, raw] of quarantine) value[localId] = raw;
      for (const [localId, doc] of documents) value[localId] = doc;
    } else if (key === "pendingOps") {
      value = Object.fromEntries(pendingOps);
    } else {
      value = Object.fromEntries(meta);
    }
    file.set(key, value);
    await file.save();
  }

  const copy = <T>(value: T): T => structuredClone(value);

  return {
    quarantined: async () => [...quarantine.keys()],
    droppedOpCount: async () => sections.droppedOps,
    retire: () => {
      retired = true;
    },
    getDocument: async (localId) => {
      if (quarantine.has(localId)) throw new StorageCorruptError(localId);
      const doc = documents.get(localId);
      return doc ? copy(doc) : null;
    },
    putDocument: async (doc) => {
      // The record is checked against the schema the file is read with, so the library never
      // stores what it would set aside at the next start (an over-long document, a bad title).
      const parsed = LocalDocument.safeParse(doc);
      if (!parsed.success) throw new UnsupportedDocumentError(String(doc.localId), { cause: parsed.error });
      quarantine.delete(parsed.data.localId);
      documents.set(parsed.data.localId, parsed.data);
      await writeSection("documents");
    },
    deleteDocument: async (localId) => {
      quarantine.delete(localId);
      documents.delete(localId);
      await writeSection("documents");
    },
    listDocuments: async () => [...documents.values()].map(copy),
    findByServerId: async (id) => {
      for (const doc of documents.values()) if (doc.id === id) return copy(doc);
      return null;
    },
    listPendingOps: async () => [...pendingOps.values()].sort((a, b) => a.seq - b.seq).map(copy),
    putPendingOp: async (op) => {
      const parsed = PendingOp.safeParse(op);
      if (!parsed.success) throw new UnsupportedDocumentError(String(op.localId), { cause: parsed.error });
      pendingOps.set(parsed.data.opId, parsed.data);
      await writeSection("pendingOps");
    },
    deletePendingOp: async (opId) => {
      pendingOps.delete(opId);
      await writeSection("pendingOps");
    },
    getMeta: async (key) => meta.get(key) ?? null,
    putMeta: async (key, value) => {
      meta.set(key, String(value));
      await writeSection("meta");
    },
  };
}
