import { beforeEach, describe, expect, it, vi } from "vitest";
import { createLibraryFiles } from "./library";
import { FILE, OWNER, words } from "./testing/harness";
import { createMemoryStoreIo } from "./testing/memoryStoreIo";

/// What the open did, in order, with the page's turns between.
const trace: string[] = [];

// The open's steps, each still doing its work, told apart in the trace.
vi.mock("./storage", async (original) => {
  const storage = await original<typeof import("./storage")>();
  return {
    ...storage,
    loadSections: async (...args: Parameters<typeof storage.loadSections>) => {
      trace.push("check records");
      return storage.loadSections(...args);
    },
    createLibraryStorage: (...args: Parameters<typeof storage.createLibraryStorage>) => {
      trace.push("build storage");
      return storage.createLibraryStorage(...args);
    },
  };
});

const AT = "2026-01-05T09:00:00.000Z";

describe("an open's turns", () => {
  beforeEach(() => {
    trace.length = 0;
  });

  it("hands the page a turn between the file's read, the records' check, the storage's build and the opener's next step", async () => {
    const record = {
      id: null, localId: "local-0001", kind: "poem", title: "T", contentJson: words("hello"), body: "hello", serverRev: null,
      dirty: true, syncState: "pending", conflict: null, projectId: null, formSlug: null, archivedAt: null, editedAt: AT,
      updatedAt: AT, lastError: null,
    };
    const io = createMemoryStoreIo({ [FILE]: JSON.stringify({ owner: OWNER, documents: { "local-0001": record } }) });
    const files = createLibraryFiles(io, async () => {
      trace.push("turn");
    });
    await files.openLibrary(OWNER);
    trace.push("opener");
    expect(trace).toEqual(["turn", "check records", "turn", "build storage", "turn", "opener"]);
  });
});
