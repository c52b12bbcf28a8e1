/// The library file text is built from each record's kept JSON text; after every kind of change it
/// must be exactly the text a full serialisation of the library would give, with nothing stale,
/// nothing lost and the entries the loader set aside left verbatim.

import { describe, expect, it } from "vitest";
import { createLibraryFiles } from "./library";
import { LocalDocument, PendingOp } from "./records";
import type { LibraryStorage } from "./storage";
import { createOp, localDoc, saveOp, T1 } from "./testing/fixtures";
import { FILE, OWNER, words } from "./testing/harness";
import { createMemoryStoreIo, type MemoryStoreIo } from "./testing/memoryStoreIo";

type Section = Record<string, unknown>;
interface Mirror {
  owner: unknown;
  extra: unknown;
  documents: Section;
  pendingOps: Section;
  meta: Section;
}

const BROKEN = { localId: "broken-0001", title: 42 };
const BROKEN_TOO = { localId: "broken-0002", kind: "ballad" };
const BAD_OP = { opId: "short", localId: "local-0001", type: "save" };

/// A file as a previous run could leave it: a key this version does not know, entries the
/// loader sets aside, a dropped operation and a counter that is not text.
function startingFile() {
  return {
    owner: OWNER,
    extra: { kept: ["as", "is"] },
    documents: {
      "broken-0001": BROKEN,
      "local-0001": localDoc(),
      "broken-0002": BROKEN_TOO,
      "local-0002": localDoc({ id: 8, localId: "local-0002", title: "Second" }),
    },
    pendingOps: { short: BAD_OP, "op-save-0001": saveOp() },
    meta: { seq: "4", stray: 7 },
  };
}

/// What the file holds once a section has been written: set-aside documents first, as read;
/// dropped operations and counters gone.
const stored = (doc: unknown) => LocalDocument.parse(doc);
const storedOp = (op: unknown) => PendingOp.parse(op);

interface Step {
  name: string;
  change: (storage: LibraryStorage, io: MemoryStoreIo) => Promise<unknown>;
  expect: (mirror: Mirror) => void;
}

const steps: Step[] = [
  {
    name: "a new draft",
    change: (s) => s.putDocument(localDoc({ id: null, localId: "local-0003", title: "Third" })),
    expect: (m) => {
      m.documents = {
        "broken-0001": BROKEN,
        "broken-0002": BROKEN_TOO,
        "local-0001": stored(localDoc()),
        "local-0002": stored(localDoc({ id: 8, localId: "local-0002", title: "Second" })),
        "local-0003": stored(localDoc({ id: null, localId: "local-0003", title: "Third" })),
      };
    },
  },
  {
    name: "new words for a draft",
    change: (s) => s.putDocument(localDoc({ contentJson: words("new words"), dirty: true, syncState: "pending" })),
    expect: (m) => {
      m.documents["local-0001"] = stored(localDoc({ contentJson: words("new words"), dirty: true, syncState: "pending" }));
    },
  },
  {
    name: "a record carrying a key the file does not keep",
    change: (s) => s.putDocument({ ...localDoc({ id: 8, localId: "local-0002", title: "Renamed" }), stray: true } as LocalDocument),
    expect: (m) => {
      m.documents["local-0002"] = stored(localDoc({ id: 8, localId: "local-0002", title: "Renamed" }));
    },
  },
  {
    name: "a readable record in place of a set-aside entry",
    change: (s) => s.putDocument(localDoc({ id: 11, localId: "broken-0001" })),
    expect: (m) => {
      m.documents["broken-0001"] = stored(localDoc({ id: 11, localId: "broken-0001" }));
    },
  },
  {
    name: "a draft deleted",
    change: (s) => s.deleteDocument("local-0003"),
    expect: (m) => {
      delete m.documents["local-0003"];
    },
  },
  {
    name: "a set-aside entry deleted",
    change: (s) => s.deleteDocument("broken-0002"),
    expect: (m) => {
      delete m.documents["broken-0002"];
    },
  },
  {
    name: "an operation queued",
    change: (s) => s.putPendingOp(createOp({ opId: "local-0003", localId: "local-0003", seq: 5, attempts: 0 })),
    expect: (m) => {
      m.pendingOps = {
        "op-save-0001": storedOp(saveOp()),
        "local-0003": storedOp(createOp({ opId: "local-0003", localId: "local-0003", seq: 5, attempts: 0 })),
      };
    },
  },
  {
    name: "an operation rewritten in place",
    change: (s) => s.putPendingOp(saveOp({ attempts: 2 }, "sent again")),
    expect: (m) => {
      m.pendingOps["op-save-0001"] = storedOp(saveOp({ attempts: 2 }, "sent again"));
    },
  },
  {
    name: "an operation answered",
    change: (s) => s.deletePendingOp("local-0003"),
    expect: (m) => {
      delete m.pendingOps["local-0003"];
    },
  },
  {
    name: "the counter moved",
    change: (s) => s.putMeta("seq", "6"),
    expect: (m) => {
      m.meta = { seq: "6" };
    },
  },
  {
    name: "a record, an operation and the counter in one transaction",
    change: (s) =>
      s.transaction(async () => {
        await s.putDocument(localDoc({ id: null, localId: "local-0004", title: "Fourth" }));
        await s.putMeta("seq", "7");
        await s.putPendingOp(createOp({ opId: "local-0004", localId: "local-0004", seq: 7, attempts: 0 }));
        await s.putDocument(localDoc({ id: null, localId: "local-0004", title: "Fourth, retitled" }));
      }),
    expect: (m) => {
      m.documents["local-0004"] = stored(localDoc({ id: null, localId: "local-0004", title: "Fourth, retitled" }));
      m.meta.seq = "7";
      m.pendingOps["local-0004"] = storedOp(createOp({ opId: "local-0004", localId: "local-0004", seq: 7, attempts: 0 }));
    },
  },
  {
    name: "a refused write, then another change that carries it",
    change: async (s, io) => {
      io.refuseNextWrite("store_io");
      await expect(s.putDocument(localDoc({ title: "Refused first" }))).rejects.toBe("store_io");
      await s.deletePendingOp("local-0004");
    },
    expect: (m) => {
      m.documents["local-0001"] = stored(localDoc({ title: "Refused first" }));
      delete m.pendingOps["local-0004"];
    },
  },
  {
    name: "a failed transaction, then another change that carries what it changed",
    change: async (s) => {
      const failed = s.transaction(async () => {
        await s.putDocument(localDoc({ title: "Changed before the failure" }));
        throw new Error("a step failed");
      });
      await expect(failed).rejects.toThrow("a step failed");
      await s.putMeta("seq", "8");
    },
    expect: (m) => {
      m.documents["local-0001"] = stored(localDoc({ title: "Changed before the failure" }));
      m.meta.seq = "8";
    },
  },
  {
    name: "a draft filed",
    change: (s) => s.putDocument(localDoc({ id: 8, localId: "local-0002", title: "Renamed", projectId: 55, filingUpdatedAt: T1 })),
    expect: (m) => {
      m.documents["local-0002"] = stored(localDoc({ id: 8, localId: "local-0002", title: "Renamed", projectId: 55, filingUpdatedAt: T1 }));
    },
  },
];

describe("the library file text built from kept record texts", () => {
  it("equals a full serialisation of the library after every kind of change", async () => {
    const io = createMemoryStoreIo({ [FILE]: JSON.stringify(startingFile()) });
    const storage = await createLibraryFiles(io).openLibrary(OWNER);
    const start = startingFile();
    const mirror: Mirror = { ...start, documents: { ...start.documents }, pendingOps: { ...start.pendingOps }, meta: { ...start.meta } };
    for (const step of steps) {
      await step.change(storage, io);
      step.expect(mirror);
      expect(io.files.get(FILE), step.name).toBe(JSON.stringify(mirror));
    }
  });

  it("stays exact across a library of many drafts changed at its start, middle and end", async () => {
    const many = (i: number) => localDoc({ id: 100 + i, localId: `draft-${String(i).padStart(4, "0")}`, title: `Draft ${i}` });
    const documents: Section = {};
    for (let i = 0; i < 200; i++) documents[many(i).localId] = many(i);
    const io = createMemoryStoreIo({ [FILE]: JSON.stringify({ owner: OWNER, documents }) });
    const storage = await createLibraryFiles(io).openLibrary(OWNER);
    const mirror: Section = {};
    for (const [key, value] of Object.entries(documents)) mirror[key] = stored(value);
    const changes: [string, () => Promise<unknown>, () => void][] = [
      ["the first draft retitled", () => storage.putDocument({ ...many(0), title: "First" }), () => (mirror["draft-0000"] = stored({ ...many(0), title: "First" }))],
      ["a middle draft deleted", () => storage.deleteDocument("draft-0100"), () => delete mirror["draft-0100"]],
      ["the same draft stored again", () => storage.putDocument(many(100)), () => (mirror["draft-0100"] = stored(many(100)))],
      ["the last draft retitled", () => storage.putDocument({ ...many(199), title: "Last" }), () => (mirror["draft-0199"] = stored({ ...many(199), title: "Last" }))],
      ["a whole group deleted", async () => {
        await storage.transaction(async () => {
          for (let i = 64; i < 128; i++) await storage.deleteDocument(many(i).localId);
        });
      }, () => {
        for (let i = 64; i < 128; i++) delete mirror[many(i).localId];
      }],
      ["new drafts after it", async () => {
        await storage.transaction(async () => {
          for (let i = 200; i < 270; i++) await storage.putDocument(many(i));
        });
      }, () => {
        for (let i = 200; i < 270; i++) mirror[many(i).localId] = stored(many(i));
      }],
    ];
    for (const [name, change, expected] of changes) {
      await change();
      expected();
      expect(io.files.get(FILE), name).toBe(JSON.stringify({ owner: OWNER, documents: mirror }));
    }
  });

  it("writes the records it did not change with the texts the file held, which read back as the same records", async () => {
    // Texts no serialisation of ours would make: fields out of order, an escape, a field this
    // version does not know, whitespace.
    const { title, ...rest } = localDoc();
    const odd = (value: object) => JSON.stringify(value, null, 1).replace("Tide", "Tid\\u0065");
    const docText = `"local-0001": ${odd({ title, future: [1], ...rest })}`;
    const opText = `"op-save-0001" :${odd(saveOp())}`;
    const brokenText = `"broken-0001":{ "title" : 42 }`;
    const text = `{"owner":${JSON.stringify(OWNER)},"documents":{${docText}, ${brokenText}},"pendingOps":{${opText},"short":{}}}`;
    const io = createMemoryStoreIo({ [FILE]: text });
    const storage = await createLibraryFiles(io).openLibrary(OWNER);
    await storage.putDocument(localDoc({ id: 8, localId: "local-0002", title: "Second" }));
    await storage.putPendingOp(saveOp({ opId: "op-save-0002", localId: "local-0002", seq: 2 }));
    const written = io.files.get(FILE)!;
    for (const kept of [docText, opText, brokenText]) expect(written).toContain(kept);
    expect(written).not.toContain('"short"');

    const again = await createLibraryFiles(createMemoryStoreIo({ [FILE]: written })).openLibrary(OWNER);
    expect(await again.listDocuments()).toEqual(await storage.listDocuments());
    expect(await again.listPendingOps()).toEqual(await storage.listPendingOps());
    expect(await again.quarantined()).toEqual(["broken-0001"]);
    expect((await again.getDocument("local-0001"))?.title).toBe("Tide");
  });

  it("continues from the last change when the file is opened again in the same page", async () => {
    const io = createMemoryStoreIo({ [FILE]: JSON.stringify(startingFile()) });
    const files = createLibraryFiles(io);
    const first = await files.openLibrary(OWNER);
    await first.putDocument(localDoc({ contentJson: words("before the reopen") }));
    io.refuseNextWrite("store_io");
    await expect(first.putMeta("seq", "9")).rejects.toBe("store_io");
    const second = await files.openLibrary(OWNER);
    await second.putDocument(localDoc({ id: 8, localId: "local-0002", title: "After the reopen" }));
    const written = JSON.parse(io.files.get(FILE)!) as Mirror;
    expect(written.documents["local-0001"]).toEqual(stored(localDoc({ contentJson: words("before the reopen") })));
    expect(written.documents["local-0002"]).toEqual(stored(localDoc({ id: 8, localId: "local-0002", title: "After the reopen" })));
    expect(written.documents["broken-0001"]).toEqual(BROKEN);
    expect(written.meta).toEqual({ seq: "9" });
    expect(io.files.get(FILE)).toBe(JSON.stringify(written));
  });
});
