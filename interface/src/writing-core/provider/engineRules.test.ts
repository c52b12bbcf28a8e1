import { describe, expect, it } from "vitest";
import type { EngineEvent } from "../engine";
import type { LocalDocument, PendingOp } from "../records";
import { localDoc, T0 } from "../testing/fixtures";
import { countWaitingToSend, isGoneOnServer, whenCreated } from "./engineRules";

const op = (localId: string, seq: number): PendingOp =>
  ({ opId: `op-${localId}-${seq}`, localId, type: "archive", baseRev: null, payload: { type: "archive", archived: true }, createdAt: T0, attempts: 0, seq }) as PendingOp;

describe("countWaitingToSend", () => {
  it("leaves out the operations of gone drafts and counts those of drafts not listed", () => {
    const documents = [localDoc({ localId: "here" }), localDoc({ localId: "gone", serverGoneAt: T0 })];
    const ops = [op("here", 1), op("here", 2), op("gone", 3), op("unlisted", 4)];
    expect(isGoneOnServer(documents[1]!)).toBe(true);
    expect(isGoneOnServer(documents[0]!)).toBe(false);
    expect(countWaitingToSend(ops, documents)).toBe(3);
    expect(countWaitingToSend([], documents)).toBe(0);
  });
});

function watch(stored: LocalDocument | null | "fails") {
  const listeners = new Set<(event: EngineEvent) => void>();
  return {
    listeners,
    emit: (event: EngineEvent) => [...listeners].forEach((listener) => listener(event)),
    subscribe: (listener: (event: EngineEvent) => void) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    getDocument: async () => {
      if (stored === "fails") throw new Error("store_io");
      return stored;
    },
  };
}

describe("whenCreated", () => {
  it.each([
    { name: "a draft that already has a server id", stored: localDoc({ id: 42 }), want: 42 },
    { name: "a draft that does not exist", stored: null, want: null },
  ])("answers at once for $name", async ({ stored, want }) => {
    const engine = watch(stored);
    expect(await whenCreated(engine, "local-0001", new AbortController().signal)).toBe(want);
    expect(engine.listeners.size).toBe(0);
  });

  it.each([
    { name: "its create lands", event: { type: "document", doc: localDoc({ id: 9 }) } as EngineEvent, want: 9 },
    { name: "it is removed first", event: { type: "removed", localId: "local-0001" } as EngineEvent, want: null },
  ])("waits for an unsent draft until $name, through a failing read", async ({ event, want }) => {
    const engine = watch("fails");
    const waiting = whenCreated(engine, "local-0001", new AbortController().signal);
    engine.emit({ type: "document", doc: localDoc({ localId: "other", id: 5 }) });
    engine.emit({ type: "document", doc: localDoc({ id: null }) });
    engine.emit(event);
    expect(await waiting).toBe(want);
    expect(engine.listeners.size).toBe(0);
  });

  it("settles with null on abort, and at once when already aborted", async () => {
    const engine = watch(localDoc({ id: null }));
    const abort = new AbortController();
    const waiting = whenCreated(engine, "local-0001", abort.signal);
    abort.abort();
    expect(await waiting).toBeNull();
    expect(engine.listeners.size).toBe(0);
    expect(await whenCreated(engine, "local-0001", abort.signal)).toBeNull();
  });
});
