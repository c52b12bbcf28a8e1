/// The engine's storage interface over one loaded library file. No caller can change stored
/// state by holding on to an object: every argument is copied in, but for the parts a change kept
/// from the stored record and the parts no one can change (frozen JSON data, as the editor hands
/// each line of a draft), and records, listings and look-ups by service id hand out the stored
/// records themselves, frozen, because copying a whole large library for every listing or pull
/// would cost the writer seconds, and a long draft's words for every change a task of its own.
/// Each record's JSON text is kept beside it, so a write serialises only the records that changed.

import { frozenJsonCopy, isFrozenJson } from "../contract";
import { StorageCorruptError, StorageRetiredError, UnsupportedDocumentError } from "./errors";
import { entryPieces } from "./entryText";
import type { JsonFile } from "./jsonFile";
import { nextTurn, type YieldToPage } from "./pageTurn";
import type { EntryObserver, ReadEntry } from "./parseInTurns";
import { checkDocumentRecord, checkPendingOp } from "./recordCheck";
import { ArchivePayload, CreatePayload, LocalDocument, PendingOp, ResolvePayload, SavePayload, type OpPayload } from "./records";

export interface LibraryStorage {
  quarantined(): Promise<string[]>;
  droppedOpCount(): Promise<number>;
  retire(): void;
  /// Runs `work` with the library's writes held back, then writes the file once with all it
  /// changed, so one change of the library is one whole-file write; completes after that write.
  /// Writes made while a transaction is open join it. A `work` that fails writes nothing of its
  /// own: what it changed stays in memory, as after a refused write, and goes out with the next
  /// write.
  /// With `undo`, a `work` that fails, or whose write is refused, takes back everything it
  /// changed in memory too: a change the writer is told failed must not reach the file with a
  /// later write.
  transaction<T>(work: () => Promise<T>, options?: { undo?: boolean }): Promise<T>;
  /// True from a refused write until a write lands: memory then holds changes the file lacks.
  hasUnwrittenChanges(): boolean;
  /// Writes the file again when a write was refused since the last one that landed; completes
  /// once it has landed, fails as a refused write does.
  writeAgain(): Promise<void>;
  /// Hands the byte channel the file's pieces ahead of the next write, where it takes them, so
  /// that write carries only what changes before it. Writes nothing.
  prepareWrites(): Promise<void>;
  /// The stored record, frozen like a listing's: a change spreads it into a new record, and the
  /// parts it keeps are stored again as they are.
  getDocument(localId: string): Promise<Readonly<LocalDocument> | null>;
  /// Stores a copy of `doc`; gives the stored record, frozen like a listing's.
  putDocument(doc: LocalDocument): Promise<LocalDocument>;
  deleteDocument(localId: string): Promise<void>;
  /// Every valid record, frozen: read them, spread them into new records, never change them.
  listDocuments(): Promise<readonly LocalDocument[]>;
  /// The first valid record of that service id, frozen like a listing's: a pull asks this for
  /// every draft the service lists.
  findByServerId(id: number): Promise<Readonly<LocalDocument> | null>;
  /// The queue in order: the stored operations themselves, frozen like the records (an edit
  /// reads the queue several times, and a save holds the draft's whole words).
  listPendingOps(): Promise<PendingOp[]>;
  /// Stores a frozen copy of `op`.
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
  /// The `"key":value` texts the file held for the documents and quarantined entries, and for
  /// the operations, as read. Written back as they are: reading such a text again gives the
  /// same record (or the same set-aside entry) whatever validation dropped or put in order, so
  /// the first write after opening serialises only what changed.
  documentTexts: Map<string, string>;
  opTexts: Map<string, string>;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/// A section's entries, each with its entry as read when the file held the section as an object
/// when it was read; otherwise the section's current value, if it is an object.
function* sectionEntries(file: JsonFile, key: string): Generator<[string, unknown, ReadEntry | undefined]> {
  const read = file.entriesAsRead(key);
  if (read !== undefined) {
    for (const [entryKey, entry] of read) yield [entryKey, entry.value, entry];
    return;
  }
  const value = file.get(key);
  if (!isPlainObject(value)) return;
  for (const [entryKey, raw] of Object.entries(value)) yield [entryKey, raw, undefined];
}

/// Records validated between two turns of the page's event loop: a large library is validated
/// in slices of a few milliseconds, so the page keeps painting and answering while it opens.
export const LOAD_SLICE_RECORDS = 64;

/// Freezes a stored record and everything inside it, so a listing can hand it out as it is.
/// Walked by index and by key rather than through a list of values: a large library holds about a
/// million nodes, and a list made for each one doubled the time of an open's validation. Each
/// node is frozen after what it holds: the web view walks the keys of a frozen object at about
/// twice the cost, and freezing first made the freeze most of an open's validation.
function deepFreeze<T>(value: T): T {
  if (typeof value !== "object" || value === null || Object.isFrozen(value)) return value;
  if (Array.isArray(value)) {
    for (let i = 0; i < value.length; i += 1) deepFreeze(value[i]);
  } else {
    const fields = value as Record<string, unknown>;
    for (const key in fields) deepFreeze(fields[key]);
  }
  return Object.freeze(value);
}

/// A draft's record as stored, frozen, or null when it fails its check.
function storedRecord(raw: unknown): LocalDocument | null {
  const parsed = checkDocumentRecord(raw);
  return parsed.success ? deepFreeze(parsed.data) : null;
}

/// Draft records checked while the file is still being read: each as its part of the file
/// arrives, in the page's waits for the next part, rather than all of them once the last part
/// is in. Kept by the entry itself, so an entry the read replaced (a repeated key, a file that
/// changed under the read) is never taken for the one the file ended with.
export interface EarlyChecks {
  /// The read's observer of parsed entries.
  readonly onEntry: EntryObserver;
  /// The record an entry was checked into (null for one that failed), or undefined when it was
  /// not checked while reading.
  take(entry: ReadEntry): LocalDocument | null | undefined;
}

export function createEarlyChecks(): EarlyChecks {
  const checked = new WeakMap<ReadEntry, LocalDocument | null>();
  return {
    onEntry: (member, _key, entry) => {
      if (member === "documents") checked.set(entry, storedRecord(entry.value));
    },
    take: (entry) => checked.get(entry),
  };
}

/// Validates every entry of the three sections. Bad documents are kept verbatim in quarantine
/// (the writer's words are never dropped); bad operations are dropped and counted, because an
/// operation that cannot be read cannot be sent either. Records `early` checked while the file
/// was read are taken as checked; between slices of the others it lets the page take its turn.
export async function loadSections(file: JsonFile, yieldToPage: YieldToPage = nextTurn, early?: EarlyChecks): Promise<LoadedSections> {
  const documents = new Map<string, LocalDocument>();
  const quarantine = new Map<string, unknown>();
  const documentTexts = new Map<string, string>();
  let validated = 0;
  for (const [key, raw, entry] of sectionEntries(file, "documents")) {
    const checked = entry === undefined ? undefined : early?.take(entry);
    const record = checked === undefined ? storedRecord(raw) : checked;
    if (record !== null && record.localId === key) documents.set(key, record);
    else quarantine.set(key, raw);
    if (entry !== undefined) documentTexts.set(key, entry.text);
    if (checked !== undefined) continue;
    validated += 1;
    if (validated % LOAD_SLICE_RECORDS === 0) await yieldToPage();
  }
  const pendingOps = new Map<string, PendingOp>();
  const opTexts = new Map<string, string>();
  let droppedOps = 0;
  for (const [key, raw, entry] of sectionEntries(file, "pendingOps")) {
    const parsed = checkPendingOp(raw);
    if (parsed.success && parsed.data.opId === key) {
      pendingOps.set(key, parsed.data);
      if (entry !== undefined) opTexts.set(key, entry.text);
    } else {
      droppedOps += 1;
    }
  }
  const meta = new Map<string, string>();
  for (const [key, raw] of sectionEntries(file, "meta")) {
    if (typeof raw === "string") meta.set(key, raw);
  }
  return { documents, quarantine, pendingOps, meta, droppedOps, documentTexts, opTexts };
}

/// Entries of a section grouped together, so that a change joins the texts of its own group
/// again and leaves the other groups' joined texts as they are.
const ENTRIES_PER_GROUP = 64;

interface Group {
  /// Each entry's `"key":value` text in pieces; undefined for an entry whose text is made when it
  /// is first needed.
  members: Map<string, readonly string[] | undefined>;
  /// The group's text: one joined text of its entries, or the pieces of its one entry.
  pieces: readonly string[] | undefined;
}

/// A keyed section's entries as JSON text, in section order. A stored entry is serialised once,
/// when it is stored; an entry as read keeps the text the file held, and one loaded without it
/// is serialised when the section is first written.
/// The section's text is handed out as pieces: each group's joined text, which stays the same
/// string until an entry of its group changes, or the pieces of a group's one entry, between
/// small joints. Nothing joins them on the page; the host puts the file together from the pieces
/// it holds.
function sectionText(valueOf: (key: string) => unknown) {
  const groups: Group[] = [];
  const groupOf = new Map<string, Group>();
  let whole: readonly string[] | undefined;

  /// Takes `key` out of `group` into a group of its own at the same place, the entries before
  /// and after it each keeping a group of their own.
  function ownGroup(key: string, group: Group): void {
    const before: Group = { members: new Map(), pieces: undefined };
    const own: Group = { members: new Map([[key, group.members.get(key)]]), pieces: undefined };
    const after: Group = { members: new Map(), pieces: undefined };
    let side = before;
    for (const [entry, text] of group.members) {
      if (entry === key) {
        side = after;
        continue;
      }
      side.members.set(entry, text);
      groupOf.set(entry, side);
    }
    groups.splice(groups.indexOf(group), 1, ...[before, own, after].filter((part) => part.members.size > 0));
    groupOf.set(key, own);
  }

  function place(key: string, text: readonly string[] | undefined): void {
    let group = groupOf.get(key);
    if (group === undefined) {
      group = groups[groups.length - 1];
      if (group === undefined || group.members.size >= ENTRIES_PER_GROUP) {
        group = { members: new Map(), pieces: undefined };
        groups.push(group);
      }
      groupOf.set(key, group);
    }
    group.members.set(key, text);
    group.pieces = undefined;
    whole = undefined;
  }

  function groupPieces(group: Group): readonly string[] {
    if (group.pieces === undefined) {
      const texts: (readonly string[])[] = [];
      for (const [key, text] of group.members) {
        if (text !== undefined) {
          texts.push(text);
          continue;
        }
        const made = entryPieces(key, valueOf(key));
        group.members.set(key, made);
        texts.push(made);
      }
      group.pieces = texts.length === 1 ? texts[0]! : [texts.map((pieces) => pieces.join("")).join(",")];
    }
    return group.pieces;
  }

  return {
    loaded: (key: string, text: string | undefined) => place(key, text === undefined ? undefined : [text]),
    put: (key: string, value: unknown) => {
      // An entry stored again (the draft being typed into, at every commit) leaves a group it
      // shares: joining the texts of the entries beside it at every commit, and handing the host
      // their text again, cost a long library's writer a task of its own.
      const group = groupOf.get(key);
      if (group !== undefined && group.members.size > 1) ownGroup(key, group);
      place(key, entryPieces(key, value));
    },
    remove(key: string): void {
      const group = groupOf.get(key);
      if (group === undefined) return;
      group.members.delete(key);
      groupOf.delete(key);
      group.pieces = undefined;
      whole = undefined;
    },
    pieces(): readonly string[] {
      if (whole === undefined) {
        const pieces: string[] = [];
        for (const group of groups) {
          if (group.members.size === 0) continue;
          pieces.push(pieces.length === 0 ? "{" : ",", ...groupPieces(group));
        }
        pieces.push(pieces.length === 0 ? "{}" : "}");
        whole = pieces;
      }
      return whole;
    },
  };
}

type SectionKey = "documents" | "pendingOps" | "meta";

/// The entries a transaction that may be undone changed, as they were before it.
interface UndoLog {
  documents: Map<string, { doc: LocalDocument | undefined; raw: unknown; quarantined: boolean }>;
  pendingOps: Map<string, PendingOp | undefined>;
  meta: Map<string, string | undefined>;
  unwritten: boolean;
}

/// A record's fields in the order the schema gives them, whatever order the caller's record has:
/// the file holds every record written in one order.
const RECORD_FIELDS = Object.keys(LocalDocument.shape) as (keyof LocalDocument)[];

/// An operation's fields, and its payload's by type, in the order the schema gives them.
const OP_FIELDS = Object.keys(PendingOp.shape);
const PAYLOAD_FIELDS: Readonly<Record<OpPayload["type"], readonly string[]>> = {
  create: Object.keys(CreatePayload.shape),
  save: Object.keys(SavePayload.shape),
  resolve: Object.keys(ResolvePayload.shape),
  archive: Object.keys(ArchivePayload.shape),
};

/// `value`'s fields in the order of `fields`: the file holds every entry written in one order.
function inOrder(value: Record<string, unknown>, fields: readonly string[]): Record<string, unknown> {
  const ordered: Record<string, unknown> = {};
  for (const field of fields) if (Object.hasOwn(value, field)) ordered[field] = value[field];
  return ordered;
}

/// Builds the storage over loaded sections; it writes through `file` until retired.
export function createLibraryStorage(file: JsonFile, sections: LoadedSections): LibraryStorage {
  const { documents, quarantine, pendingOps, meta } = sections;
  let retired = false;
  // Quarantined entries are written back verbatim, as they were read.
  const documentTexts = sectionText((key) => (quarantine.has(key) ? quarantine.get(key) : documents.get(key)));
  const opTexts = sectionText((key) => pendingOps.get(key));
  for (const key of [...quarantine.keys(), ...documents.keys()]) documentTexts.loaded(key, sections.documentTexts.get(key));
  for (const [key, op] of pendingOps) {
    deepFreeze(op);
    opTexts.loaded(key, sections.opTexts.get(key));
  }
  /// The drafts holding each service id: a pull looks up every draft its listing names, and a
  /// walk of the whole library for each made a pull's cost grow with the square of the library.
  const withServerId = new Map<number, Set<string>>();
  function indexServerId(doc: LocalDocument | undefined, held: boolean): void {
    if (doc === undefined || doc.id === null) return;
    let localIds = withServerId.get(doc.id);
    if (held) {
      if (localIds === undefined) withServerId.set(doc.id, (localIds = new Set()));
      localIds.add(doc.localId);
    } else if (localIds !== undefined) {
      localIds.delete(doc.localId);
      if (localIds.size === 0) withServerId.delete(doc.id);
    }
  }
  for (const doc of documents.values()) indexServerId(doc, true);

  /// Sections changed since the file was last handed a snapshot.
  const changed = new Set<SectionKey>();
  /// The drafts, when the file holds a section of them, go out with the first write whatever it
  /// changed: as their groups' pieces, which later writes share, rather than as one text of the
  /// section. A start that changes nothing writes nothing.
  let documentsAsRead = file.entriesAsRead("documents") !== undefined;
  /// Open transactions; while any is open, changes wait for its end to be written.
  let depth = 0;
  /// A write was refused and none has landed since.
  let unwritten = false;
  /// A transaction asked to write again: its end writes even when it changed nothing.
  let againAtEnd = false;
  /// What the open transaction that may be undone found before its first change of each entry.
  let undoLog: UndoLog | null = null;

  function noteDocument(localId: string): void {
    if (undoLog === null || undoLog.documents.has(localId)) return;
    undoLog.documents.set(localId, { doc: documents.get(localId), raw: quarantine.get(localId), quarantined: quarantine.has(localId) });
  }
  function noteOp(opId: string): void {
    if (undoLog !== null && !undoLog.pendingOps.has(opId)) undoLog.pendingOps.set(opId, pendingOps.get(opId));
  }
  function noteMeta(key: string): void {
    if (undoLog !== null && !undoLog.meta.has(key)) undoLog.meta.set(key, meta.get(key));
  }

  /// Puts every entry the log names back as it was; the sections go out again with the next write.
  function undo(log: UndoLog): void {
    for (const [localId, before] of log.documents) {
      indexServerId(documents.get(localId), false);
      if (before.doc === undefined) documents.delete(localId);
      else documents.set(localId, before.doc);
      indexServerId(before.doc, true);
      if (before.quarantined) quarantine.set(localId, before.raw);
      else quarantine.delete(localId);
      if (before.doc === undefined && !before.quarantined) documentTexts.remove(localId);
      else documentTexts.put(localId, before.quarantined ? before.raw : before.doc);
      changed.add("documents");
    }
    for (const [opId, before] of log.pendingOps) {
      if (before === undefined) {
        pendingOps.delete(opId);
        opTexts.remove(opId);
      } else {
        pendingOps.set(opId, before);
        opTexts.put(opId, before);
      }
      changed.add("pendingOps");
    }
    for (const [key, before] of log.meta) {
      if (before === undefined) meta.delete(key);
      else meta.set(key, before);
      changed.add("meta");
    }
    unwritten = log.unwritten;
  }

  async function commit(again = false): Promise<void> {
    if (changed.size === 0 && !(again && unwritten)) return;
    if (retired) throw new StorageRetiredError();
    if (documentsAsRead) {
      changed.add("documents");
      documentsAsRead = false;
    }
    for (const key of changed) {
      if (key === "documents") file.setText(key, documentTexts.pieces());
      else if (key === "pendingOps") file.setText(key, opTexts.pieces());
      else file.setText(key, JSON.stringify(Object.fromEntries(meta)));
    }
    changed.clear();
    try {
      await file.save();
    } catch (failure) {
      unwritten = true;
      throw failure;
    }
    // Every save carries the whole file, so one that lands carries what a refused one lacked.
    unwritten = false;
  }

  /// The in-memory change is made by the caller before this; a retired storage refuses to
  /// write it, and a change inside a transaction waits for the transaction's one write.
  async function written(key: SectionKey): Promise<void> {
    changed.add(key);
    if (retired) throw new StorageRetiredError();
    if (depth === 0) await commit();
  }

  /// The frozen record to store for the checked `record`. A part the caller kept from the stored
  /// record (the words of a change that touched only the draft's state, as a save's answer makes)
  /// is stored as it is, and so is every part already frozen JSON data (the lines the editor
  /// froze): copying a long draft's words for each change cost the writer a task of its own, and
  /// new words in new objects made every reader of them read the whole draft again. The check may
  /// make new objects of some parts, so what was kept is told by `given`, the caller's own record.
  function storedRecordOf(record: LocalDocument, given: LocalDocument, previous: LocalDocument | undefined): LocalDocument {
    const parts: Record<string, unknown> = {};
    for (const field of RECORD_FIELDS) {
      if (!Object.hasOwn(record, field)) continue;
      const value = record[field];
      const kept = previous !== undefined && typeof value === "object" && value !== null && given[field] === previous[field];
      parts[field] = kept ? previous[field] : frozenJsonCopy(value);
    }
    return Object.freeze(parts) as LocalDocument;
  }

  /// The frozen operation to store for the checked `op`. Its words are kept as the caller gave
  /// them when they are frozen JSON data, as a queued save's words are the stored record's: the
  /// check passes a document's every member through, so they are the words it checked.
  function storedOpOf(op: PendingOp, given: PendingOp): PendingOp {
    const words = "contentJson" in given.payload ? given.payload.contentJson : undefined;
    const payload = inOrder({ ...op.payload }, PAYLOAD_FIELDS[op.payload.type]);
    if (isFrozenJson(words) && "contentJson" in payload) payload.contentJson = words;
    return frozenJsonCopy(inOrder({ ...op, payload }, OP_FIELDS)) as PendingOp;
  }

  return {
    quarantined: async () => [...quarantine.keys()],
    droppedOpCount: async () => sections.droppedOps,
    retire: () => {
      retired = true;
    },
    transaction: async <T>(work: () => Promise<T>, options: { undo?: boolean } = {}): Promise<T> => {
      const log: UndoLog | null =
        options.undo && depth === 0 ? { documents: new Map(), pendingOps: new Map(), meta: new Map(), unwritten } : null;
      if (log) undoLog = log;
      depth += 1;
      try {
        let result: T;
        try {
          result = await work();
        } finally {
          depth -= 1;
        }
        if (depth === 0) {
          const again = againAtEnd;
          againAtEnd = false;
          await commit(again);
        }
        return result;
      } catch (failure) {
        if (log) undo(log);
        throw failure;
      } finally {
        if (log) undoLog = null;
      }
    },
    hasUnwrittenChanges: () => unwritten,
    writeAgain: async () => {
      if (depth > 0) againAtEnd = true;
      else await commit(true);
    },
    prepareWrites: async () => {
      if (retired) throw new StorageRetiredError();
      if (documentsAsRead) {
        file.setText("documents", documentTexts.pieces());
        documentsAsRead = false;
      }
      await file.prepare();
    },
    getDocument: async (localId) => {
      if (quarantine.has(localId)) throw new StorageCorruptError(localId);
      return documents.get(localId) ?? null;
    },
    putDocument: async (doc) => {
      // The record is checked against the schema the file is read with, so the library never
      // stores what it would set aside at the next start (an over-long document, a bad title).
      const parsed = checkDocumentRecord(doc);
      if (!parsed.success) throw new UnsupportedDocumentError(String(doc.localId), { cause: parsed.error });
      noteDocument(parsed.data.localId);
      quarantine.delete(parsed.data.localId);
      const previous = documents.get(parsed.data.localId);
      const stored = storedRecordOf(parsed.data, doc, previous);
      indexServerId(previous, false);
      documents.set(stored.localId, stored);
      indexServerId(stored, true);
      documentTexts.put(stored.localId, stored);
      await written("documents");
      return stored;
    },
    deleteDocument: async (localId) => {
      noteDocument(localId);
      quarantine.delete(localId);
      indexServerId(documents.get(localId), false);
      documents.delete(localId);
      documentTexts.remove(localId);
      await written("documents");
    },
    listDocuments: async () => [...documents.values()],
    findByServerId: async (id) => {
      const localIds = withServerId.get(id);
      if (localIds === undefined) return null;
      if (localIds.size === 1) return documents.get(localIds.values().next().value!) ?? null;
      // Several drafts hold the id (a service that reused one): the first in library order.
      for (const doc of documents.values()) if (doc.id === id) return doc;
      return null;
    },
    listPendingOps: async () => [...pendingOps.values()].sort((a, b) => a.seq - b.seq),
    putPendingOp: async (op) => {
      const parsed = checkPendingOp(op);
      if (!parsed.success) throw new UnsupportedDocumentError(String(op.localId), { cause: parsed.error });
      const stored = storedOpOf(parsed.data, op);
      noteOp(stored.opId);
      pendingOps.set(stored.opId, stored);
      opTexts.put(stored.opId, stored);
      await written("pendingOps");
    },
    deletePendingOp: async (opId) => {
      noteOp(opId);
      pendingOps.delete(opId);
      opTexts.remove(opId);
      await written("pendingOps");
    },
    getMeta: async (key) => meta.get(key) ?? null,
    putMeta: async (key, value) => {
      noteMeta(key);
      meta.set(key, String(value));
      await written("meta");
    },
  };
}
