// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { AccountProvider } from "../../session/AccountProvider";
import { textToDoc } from "../../contract";
import { libraryFileName } from "../fileName";
import { localDoc, T0 } from "../testing/fixtures";
import type { KeepResult } from "./keepRegistry";
import { makeWorld, ORIGIN } from "./testing/providerWorld";
import { useEngine } from "./useEngine";
import { deferred } from "../../testing/deferred";
import { countWaitingToSend } from "../listing";
import { httpError, type HeldCall } from "../testing/fakeTransport";
import { sortLibraryDocuments } from "./sortLibraryDocuments";
import { START_PULL_WAIT_MS } from "./engineController";

const FILE = libraryFileName({ origin: ORIGIN, userId: "writer-1" });

afterEach(() => cleanup());

function appErrors(world: ReturnType<typeof makeWorld>) {
  return world.events("app_error").map(({ name, fatal, area }) => ({ name, fatal, area }));
}

/// Mounts a view of the engine that counts its renders; the getter reads the count so far.
function mountRenderCounter(world: ReturnType<typeof makeWorld>): () => number {
  let renders = 0;
  function Counter() {
    useEngine();
    renders += 1;
    return null;
  }
  world.mount(<Counter />);
  return () => renders;
}

describe("useEngine", () => {
  it("fails outside the provider", () => {
    function Lonely() {
      useEngine();
      return null;
    }
    expect(() => render(<Lonely />)).toThrow("useEngine must be used inside <EngineProvider>");
  });
});

describe("starting the engine", () => {
  it("becomes ready over a fresh library: signed in, recovered, opened, pulled", async () => {
    const world = makeWorld();
    world.mount();
    expect(world.value().status).toBe("starting");
    await world.flushAll();
    const value = world.value();
    expect(value).toMatchObject({ status: "ready", error: null, online: true, documents: [], queueDepth: 0 });
    expect(value.lastPullAt).not.toBeNull();
    expect(world.signedIn).toEqual([true]);
    const own = new Set<unknown>(["sync_recovered", "app_open", "sync_pull_ok", "app_error"]);
    expect(world.telemetry.map((event) => event.event).filter((name) => own.has(name))).toEqual([
      "sync_recovered",
      "app_open",
      "sync_pull_ok",
    ]);
    expect(world.events("app_open")[0]).toMatchObject({ coldStart: true });
    expect(world.log).toEqual(["setOnline:true", "flush", "pullAll", "prepareWrites"]);
  });

  it.each([
    {
      name: "a session without a user id",
      world: { userId: null },
      error: "Lumeno could not start its local library. Writing is disabled until it can.",
      code: "engine_start_failed",
    },
    {
      name: "a library file of another account",
      world: { files: { [FILE]: JSON.stringify({ owner: { origin: ORIGIN, userId: "someone-else" } }) } },
      error: "Lumeno found a local library file that belongs to another account, so it left it closed. Nothing was deleted.",
      code: "storage_owner_mismatch",
    },
    {
      name: "a library file that is not JSON",
      world: { files: { [FILE]: "{ half" } },
      error: "Lumeno could not read its local library file. Your drafts are still on disk — nothing was deleted.",
      code: "storage_unreadable",
    },
  ])("is unavailable for $name, and writes nothing", async ({ world: options, error, code }) => {
    const world = makeWorld(options);
    world.mount();
    await world.flushAll();
    expect(world.value()).toMatchObject({ status: "unavailable", error });
    expect(appErrors(world)).toEqual([{ name: code, fatal: true, area: "storage" }]);
    expect(world.io.writes).toEqual([]);
    expect(world.engines).toEqual([]);
  });

  it.each([
    { name: "quarantined entries and dropped operations", bad: { documents: true, ops: true }, want: "storage_quarantined" },
    { name: "dropped operations alone", bad: { documents: false, ops: true }, want: "storage_dropped_ops" },
  ])("records one app_error for $name and still starts", async ({ bad, want }) => {
    const file = {
      owner: { origin: ORIGIN, userId: "writer-1" },
      documents: bad.documents ? { broken: { localId: "broken" } } : {},
      pendingOps: bad.ops ? { "op-x": { type: "nonsense" } } : {},
    };
    const world = makeWorld({ files: { [FILE]: JSON.stringify(file) } });
    world.mount();
    await world.flushAll();
    expect(world.value().status).toBe("ready");
    expect(appErrors(world)).toEqual([{ name: want, fatal: false, area: "storage" }]);
  });

  it("shows the library, its counts and ready in one change, so its views render the library once at start", async () => {
    const records = [localDoc(), localDoc({ id: 8, localId: "local-0002", dirty: true, syncState: "pending" })];
    const file = { owner: { origin: ORIGIN, userId: "writer-1" }, documents: Object.fromEntries(records.map((doc) => [doc.localId, doc])) };
    const world = makeWorld({ files: { [FILE]: JSON.stringify(file) } });
    const seen: string[] = [];
    function Watcher() {
      const { status, documents, queueDepth, waitingToSend } = useEngine();
      const shown = `${status} ${documents.length} drafts, ${queueDepth} queued, ${waitingToSend} waiting`;
      if (seen[seen.length - 1] !== shown) seen.push(shown);
      return null;
    }
    world.mount(<Watcher />);
    await world.flushAll();
    expect(seen).toEqual(["starting 0 drafts, 0 queued, 0 waiting", "ready 2 drafts, 1 queued, 1 waiting"]);
  });

  describe("the start's pull and the draft the shell reopens", () => {
    const file = JSON.stringify({ owner: { origin: ORIGIN, userId: "writer-1" }, documents: { "local-0001": localDoc() } });
    const pulls = (world: ReturnType<typeof makeWorld>) => world.log.filter((step) => step === "pullAll").length;

    it("waits until a view has opened a draft and the page has painted it", async () => {
      const paints: Array<() => void> = [];
      const world = makeWorld({ files: { [FILE]: file }, lastOpenLocalId: "local-0001", paints });
      world.mount();
      await world.flushAll();
      expect(world.value().status).toBe("ready");
      expect(world.log).toEqual(["setOnline:true", "flush"]);

      const lease = world.value().openLease("local-0001");
      await world.flushAll();
      expect(pulls(world)).toBe(0);
      await act(async () => paints.splice(0).forEach((paint) => paint()));
      await world.flushAll();
      expect(pulls(world)).toBe(1);
      expect(world.value().lastPullAt).not.toBeNull();
      lease.release();
    });

    it("goes ahead after its wait when no view opens a draft", async () => {
      const world = makeWorld({ files: { [FILE]: file }, lastOpenLocalId: "local-0001", paints: [] });
      world.mount();
      await world.flushAll();
      expect(pulls(world)).toBe(0);
      const wait = world.budget.find((timer) => timer.ms === START_PULL_WAIT_MS && !timer.cleared)!;
      await act(async () => wait.fn());
      await world.flushAll();
      expect(pulls(world)).toBe(1);
    });

    it.each([
      { name: "no draft was open", lastOpenLocalId: undefined },
      { name: "the last open draft is no longer in the library", lastOpenLocalId: "local-0404" },
    ])("does not wait when $name", async ({ lastOpenLocalId }) => {
      const world = makeWorld({ files: { [FILE]: file }, lastOpenLocalId, paints: [] });
      world.mount();
      await world.flushAll();
      expect(pulls(world)).toBe(1);
    });
  });

  it("keeps one live engine when mounted twice in a row, as strict mode does", async () => {
    const world = makeWorld();
    world.mount(null, StrictMode);
    await world.flushAll();
    expect(world.value().status).toBe("ready");
    const created = (await act(() => world.value().createDocument()))!;
    expect(await world.value().storedDocument(created.localId)).toMatchObject({ localId: created.localId });
    expect(world.events("app_open")).toHaveLength(1);
  });

  it("disposes an engine finished after the provider went, and reports nothing", async () => {
    const world = makeWorld({ holdOpen: true });
    const view = world.mount();
    await world.flushAll();
    view.unmount();
    world.openLibrary();
    await world.flushAll();
    expect(world.telemetry).toEqual([]);
    expect(world.log).toEqual([]);
  });
});

describe("signals and refresh", () => {
  it("going offline then online tells the engine false, then true, then pulls", async () => {
    const world = makeWorld();
    world.mount();
    await world.flushAll();
    world.log.length = 0;
    await world.goOffline();
    expect(world.value().online).toBe(false);
    await world.goOnline();
    await world.flushAll();
    expect(world.value().online).toBe(true);
    expect(world.log).toEqual(["setOnline:false", "setOnline:true", "pullAll"]);
  });

  it("starting offline skips the first send but still pulls, and lastPullAt moves on every refresh", async () => {
    const world = makeWorld({ online: false });
    world.mount();
    await world.flushAll();
    expect(world.log).toEqual(["setOnline:false", "pullAll", "prepareWrites"]);
    expect(world.value().online).toBe(false);
    const first = world.value().lastPullAt;
    expect(first).not.toBeNull();
    world.advanceClock(5_000);
    await act(() => world.value().refresh());
    expect(world.value().lastPullAt).not.toBe(first);
  });

  it("reloads the account once the engine is ready and after a refresh made offline", async () => {
    const world = makeWorld({ online: false });
    const loads: string[] = [];
    let accountNow = 0;
    function Account() {
      const engine = useEngine();
      return (
        <AccountProvider
          baseUrl={ORIGIN}
          fetchImpl={async (url) => {
            loads.push(url);
            return new Response(JSON.stringify({ apiCapabilities: [], serverTime: "2026-01-05T09:00:00Z" }), { status: 200 });
          }}
          record={() => undefined}
          engineStatus={engine.status}
          lastPullAt={engine.lastPullAt}
          now={() => accountNow}
        />
      );
    }
    world.mount(<Account />);
    await world.flushAll();
    expect(loads).toHaveLength(1);
    accountNow += 60_000;
    world.advanceClock(60_000);
    await act(() => world.value().refresh());
    await world.flushAll();
    expect(loads).toHaveLength(2);
  });

  it("follows the engine's events: listed drafts, removals, trashed drafts, the online flag and the queue", async () => {
    const world = makeWorld();
    world.mount();
    await world.flushAll();
    const a = localDoc({ localId: "a-000001", editedAt: "2026-01-05T09:00:00.000Z" });
    const b = localDoc({ localId: "b-000001", editedAt: "2026-01-05T10:00:00.000Z" });
    await world.inject({ type: "document", doc: a });
    await world.inject({ type: "document", doc: b });
    expect(world.value().documents.map((doc) => doc.localId)).toEqual(["b-000001", "a-000001"]);
    await world.inject({ type: "document", doc: { ...b, deletedAt: T0 } });
    expect(world.value().documents.map((doc) => doc.localId)).toEqual(["a-000001"]);
    await world.inject({ type: "removed", localId: "a-000001" });
    expect(world.value().documents).toEqual([]);
    await world.inject({ type: "online", online: false });
    await world.inject({ type: "queue", depth: 7, waiting: 5 });
    expect(world.value()).toMatchObject({ online: false, queueDepth: 7, waitingToSend: 5 });
  });

  it("renders its views again only for an event that changed what they read", async () => {
    const world = makeWorld();
    const rendered = mountRenderCounter(world);
    await world.flushAll();
    const { queueDepth, waitingToSend } = world.value();
    const before = rendered();
    // A queue event of the depth and count already shown changes nothing.
    await world.inject({ type: "queue", depth: queueDepth, waiting: waitingToSend });
    await world.flushAll();
    expect({ renders: rendered() - before, waitingToSend: world.value().waitingToSend }).toEqual({ renders: 0, waitingToSend });
    await world.inject({ type: "online", online: false });
    expect(rendered() - before).toBe(1);
  });

  it("renders its views once for an edit: the draft, the queue and the count waiting to send come together", async () => {
    const file = { owner: { origin: ORIGIN, userId: "writer-1" }, documents: { "sent-0001": localDoc({ localId: "sent-0001", id: 1 }) } };
    const world = makeWorld({ files: { [FILE]: JSON.stringify(file) }, online: false });
    const rendered = mountRenderCounter(world);
    await world.flushAll();
    const before = rendered();
    await act(() => world.value().edit("sent-0001", { contentJson: textToDoc("a second line") }));
    await world.flushAll();
    expect({ renders: rendered() - before, queueDepth: world.value().queueDepth, waitingToSend: world.value().waitingToSend }).toEqual({
      renders: 1,
      queueDepth: 1,
      waitingToSend: 1,
    });
  });

  it("shares one pull between overlapping refreshes, and a failed pull goes no further", async () => {
    const held = deferred<void>();
    let pulls = 0;
    const world = makeWorld({
      pullOps: {
        pullAll: () => {
          pulls += 1;
          return pulls === 1 ? Promise.resolve() : held.promise;
        },
      },
    });
    world.mount();
    await world.flushAll();
    const before = world.value().lastPullAt;
    let first!: Promise<void>;
    let second!: Promise<void>;
    await act(async () => {
      first = world.value().refresh();
      second = world.value().refresh();
    });
    expect(world.value().refreshing).toBe(true);
    held.reject(new Error("offline"));
    await act(() => Promise.all([first, second]));
    expect(pulls).toBe(2);
    expect(world.value()).toMatchObject({ refreshing: false, lastPullAt: before });
    expect(world.events("sync_pull_failed")).toEqual([expect.objectContaining({ errorKind: "network" })]);
  });

  it.each([
    { name: "a pull made offline pulls again once it ends", startOnline: false, signals: ["online"], pulls: ["offline", "online"] },
    { name: "a pull that went offline on the way pulls again once it ends", startOnline: true, signals: ["offline", "online"], pulls: ["online", "online"] },
    { name: "a pull made online is shared", startOnline: true, signals: ["online"], pulls: ["online"] },
  ] as const)("coming online while a pull is out: $name", async ({ startOnline, signals, pulls: expected }) => {
    const firstPull = deferred<void>();
    const pulls: string[] = [];
    let online = startOnline;
    const world = makeWorld({
      online: startOnline,
      pullOps: {
        // The engine's own pull returns at once while it is offline; this one is held so the
        // page's signals land while it is still out.
        pullAll: () => {
          pulls.push(online ? "online" : "offline");
          return pulls.length === 1 ? firstPull.promise : Promise.resolve();
        },
      },
    });
    world.mount();
    await world.flushAll();
    for (const signal of signals) {
      online = signal === "online";
      await (online ? world.goOnline() : world.goOffline());
    }
    firstPull.resolve();
    await world.flushAll();
    expect(pulls).toEqual(expected);
    expect(world.value()).toMatchObject({ online: true, refreshing: false });
  });

  it("keeps the library list as it is after a pull that changed nothing, so no view renders it again", async () => {
    const file = {
      owner: { origin: ORIGIN, userId: "writer-1" },
      documents: {
        "kept-0001": localDoc({ localId: "kept-0001", id: 1, editedAt: "2026-01-05T09:00:00.000Z" }),
        "kept-0002": localDoc({ localId: "kept-0002", id: 2, editedAt: "2026-01-05T10:00:00.000Z" }),
      },
    };
    const world = makeWorld({ files: { [FILE]: JSON.stringify(file) }, online: false });
    world.mount();
    await world.flushAll();
    await act(() => world.value().edit("kept-0001", { contentJson: textToDoc("newer words") }));
    const shown = world.value().documents;
    expect(shown.map((doc) => doc.localId)).toEqual(["kept-0002", "kept-0001"]);
    await act(() => world.value().refresh());
    expect(world.value().documents).toBe(shown);
  });

  it("pulls when the window gains focus, not when it loses it", async () => {
    const world = makeWorld();
    world.mount();
    await world.flushAll();
    world.log.length = 0;
    await world.focusWindow(false);
    await world.focusWindow(true);
    await world.flushAll();
    expect(world.log).toEqual(["pullAll"]);
    expect(world.listenerCounts().pageFocus).toBe(0);
  });

  it.each(["focus-fails", "close-fails", null] as const)(
    "falls back to the page's focus event when the window is %s",
    async (mode) => {
      const world = makeWorld({ window: mode });
      world.mount();
      await world.flushAll();
      world.log.length = 0;
      await world.focusPage();
      await world.flushAll();
      expect(world.log).toEqual(["pullAll"]);
    },
  );
});

describe("operations", () => {
  it("counts the queue, but not the operations of drafts gone from the service, as waiting to send", async () => {
    const save = (localId: string, seq: number) => ({
      opId: `op-${localId}`,
      localId,
      type: "save",
      baseRev: 3,
      payload: { type: "save", contentJson: textToDoc("words"), title: "Tide" },
      createdAt: T0,
      attempts: 0,
      seq,
    });
    const file = {
      owner: { origin: ORIGIN, userId: "writer-1" },
      documents: {
        "here-0001": localDoc({ localId: "here-0001", id: 1, dirty: true, syncState: "pending" }),
        "gone-0001": localDoc({ localId: "gone-0001", id: 2, dirty: true, syncState: "pending", serverGoneAt: T0 }),
      },
      pendingOps: { "op-here-0001": save("here-0001", 1), "op-gone-0001": save("gone-0001", 2) },
    };
    const world = makeWorld({ files: { [FILE]: JSON.stringify(file) }, online: false });
    world.mount();
    await world.flushAll();
    expect(world.value()).toMatchObject({ status: "ready", queueDepth: 2, waitingToSend: 1 });

    // Offline, a flush ends without failing; the fresh count is what tells that nothing went.
    await act(() => world.value().flush());
    expect(await act(() => world.value().countWaiting())).toBe(1);
  });

  it("asks the service for the versions of a draft it knows, and answers null for one never sent", async () => {
    const file = {
      owner: { origin: ORIGIN, userId: "writer-1" },
      documents: {
        "sent-0001": localDoc({ localId: "sent-0001", id: 12 }),
        "new-00001": localDoc({ localId: "new-00001", id: null, serverRev: null }),
      },
    };
    const world = makeWorld({ files: { [FILE]: JSON.stringify(file) }, online: false });
    world.mount();
    await world.flushAll();
    const listing = world.value().listVersions("sent-0001");
    const detail = world.value().loadVersion("sent-0001", 4);
    await world.flushAll();
    const held = world.transports[0]!.held.map((call) => [call.method, ...call.args]);
    expect(held).toEqual([
      ["versions", 12],
      ["version", 12, 4],
    ]);
    world.transports[0]!.held[1]!.respond({ version: "detail" });
    world.transports[0]!.held[0]!.respond({ versions: [] });
    expect(await listing).toEqual({ versions: [] });
    expect(await detail).toEqual({ version: "detail" });
    expect(await world.value().listVersions("new-00001")).toBeNull();
    expect(await world.value().loadVersion("nobody", 1)).toBeNull();
  });

  it("lists a created draft, and keeps the library order as drafts change", async () => {
    const world = makeWorld();
    world.mount();
    await world.flushAll();
    let poem!: Awaited<ReturnType<ReturnType<typeof world.value>["createDocument"]>>;
    await act(async () => {
      poem = await world.value().createDocument();
    });
    expect(poem).toMatchObject({ kind: "poem", title: "Untitled draft", id: null });
    await act(() => world.value().createDocument("story"));
    await act(() => world.value().archive(poem!.localId, true));
    await world.flushAll();
    expect(world.value().documents.map((doc) => [doc.kind, doc.archivedAt !== null])).toEqual([
      ["story", false],
      ["poem", true],
    ]);
    expect(world.value().waitingToSend).toBeGreaterThan(0);
  });

  it("routes an edit of a kept draft to its copy, and still writes through the previous engine after unmount", async () => {
    const world = makeWorld();
    const view = world.mount();
    await world.flushAll();
    const source = (await act(() => world.value().createDocument()))!;
    const copy = (await act(() => world.value().createDocument()))!;
    await act(() => world.engines[0]!.forgetDocument(source.localId));
    await world.inject({ type: "kept", from: source.localId, to: copy.localId });
    expect(world.value().isKept(source.localId)).toBe(true);

    await act(() => world.value().edit(source.localId, { contentJson: textToDoc("moved words") }, { typedOnRev: 0 }));
    expect((await world.value().storedDocument(copy.localId))?.contentJson).toEqual(textToDoc("moved words"));

    const late = world.value();
    view.unmount();
    await act(() => late.edit(copy.localId, { title: "After the goodbye" }));
    const stored = world.io.json(FILE) as { documents: Record<string, { title: string }> };
    expect(stored.documents[copy.localId]!.title).toBe("After the goodbye");
  });

  it.each([
    { name: "a refused write over unreadable words", writable: false, change: { contentJson: textToDoc("x") }, id: "known", want: "unsupported_document_write_refused", area: "editor" },
    { name: "any other failure", writable: true, change: { title: "T" }, id: "missing", want: "storage_write_failed", area: "storage" },
  ])("passes on $name and records it", async ({ writable, change, id, want, area }) => {
    const world = makeWorld({ isWritable: () => writable });
    world.mount();
    await world.flushAll();
    const doc = (await act(() => world.value().createDocument()))!;
    const target = id === "known" ? doc.localId : "nowhere";
    await expect(world.value().edit(target, change)).rejects.toThrow();
    expect(appErrors(world)).toEqual([{ name: want, fatal: false, area }]);
  });

  it("runs one keep for two keepAsNew calls on one draft", async () => {
    const keep = deferred<KeepResult | null>();
    const calls: string[] = [];
    const world = makeWorld({
      pullOps: {
        keepAsNew: (localId) => {
          calls.push(localId);
          return keep.promise;
        },
      },
    });
    world.mount();
    await world.flushAll();
    const first = world.value().keepAsNew("gone-1");
    const second = world.value().keepAsNew("gone-1");
    expect(world.value().isKept("gone-1")).toBe(true);
    keep.resolve({ localId: "copy-1", filing: { projectId: 3, formSlug: "sonnet" } });
    expect(await first).toEqual(await second);
    expect(await first).toEqual({ localId: "copy-1", filing: { projectId: 3, formSlug: "sonnet" } });
    expect(calls).toEqual(["gone-1"]);
  });

  it("answers every operation sensibly while no engine exists", async () => {
    const world = makeWorld({ userId: null });
    world.mount();
    await world.flushAll();
    const value = world.value();
    await expect(value.keepAsNew("a")).rejects.toThrow("engine_unavailable");
    await expect(value.deleteGone("a")).rejects.toThrow("engine_unavailable");
    expect(await value.createDocument()).toBeNull();
    expect(await value.forgetDocument("a")).toBe(false);
    expect(await value.whenCreated("a")).toBeNull();
    expect(await value.pullDocument(5)).toBeNull();
    expect(await value.storedDocument("a")).toBeNull();
    expect(await value.listVersions("a")).toBeNull();
    expect(await value.loadVersion("a", 1)).toBeNull();
    expect(value.trashEngine()).toBeNull();
    expect(value.openLease("a").localId).toBe("a");
    await value.flush();
    await value.edit("a", { title: "nowhere" });
    await value.refresh();
    expect(world.telemetry.filter((event) => event.event !== "app_error")).toEqual([]);
  });

  it("answers whenCreated with null once the provider goes", async () => {
    const world = makeWorld();
    const view = world.mount();
    await world.flushAll();
    const doc = (await act(() => world.value().createDocument()))!;
    const waiting = world.value().whenCreated(doc.localId);
    view.unmount();
    expect(await waiting).toBeNull();
  });

  it("gives a stored record through storedDocument and a pulled one through pullDocument", async () => {
    const pulled = localDoc({ localId: "from-service" });
    const world = makeWorld({
      pullOps: {
        pull: async (id) => {
          if (id === 404) throw new Error("not_found");
          return pulled;
        },
      },
    });
    world.mount();
    await world.flushAll();
    expect(await world.value().pullDocument(7)).toEqual(pulled);
    expect(await world.value().pullDocument(404)).toBeNull();
    expect(await world.value().storedDocument("nobody")).toBeNull();
  });
});

describe("the value's operations", () => {
  it("keep their identity while the state changes", async () => {
    const world = makeWorld();
    world.mount();
    const before = world.value();
    await world.flushAll();
    const after = world.value();
    expect(after.status).not.toBe(before.status);
    expect(after.registerBeforeClose).toBe(before.registerBeforeClose);
    expect(after.edit).toBe(before.edit);
  });
});

describe("the library as the provider keeps it from change to change", () => {
  type World = ReturnType<typeof makeWorld>;

  /// What a view would read if the provider listed, sorted and counted the whole library now.
  async function fromScratch(world: World) {
    const storage = world.storages[0]!;
    const [ops, records, listed] = await Promise.all([storage.listPendingOps(), storage.listDocuments(), world.engines[0]!.listDocuments()]);
    return {
      order: sortLibraryDocuments(listed).map((doc) => doc.localId),
      serviceIds: listed.flatMap((doc) => (doc.id === null ? [] : [doc.id])).sort(),
      waitingToSend: countWaitingToSend(ops, records),
      queueDepth: ops.length,
    };
  }

  /// Lets autosave timers fire and the service answer every request, until nothing is held.
  async function answerEverything(world: World, answer: (call: HeldCall) => Promise<void> = (call) => call.answer()) {
    for (let round = 0; round < 10; round++) {
      await act(async () => world.scheduler.advance(5_000));
      await world.flushAll();
      const held = [...world.transports[0]!.held];
      if (held.length === 0) return;
      for (const call of held) await act(() => answer(call));
      await world.flushAll();
    }
  }

  it("keeps the same order, service ids and counts as a whole recount after each kind of change, and the same set of ids while they stay", async () => {
    const world = makeWorld();
    world.mount();
    await world.flushAll();
    const engine = () => world.engines[0]!;
    const created: string[] = [];
    const later = async () => act(async () => world.scheduler.advance(60_000));

    const steps: Array<[string, () => Promise<unknown>]> = [
      ["create three drafts", async () => {
        for (const kind of ["poem", "story", "poem"] as const) {
          const doc = await act(() => world.value().createDocument(kind));
          created.push(doc!.localId);
          await later();
        }
      }],
      ["send them and take the service's answers", () => answerEverything(world)],
      ["edit the oldest", () => act(() => world.value().edit(created[0]!, { contentJson: textToDoc("a second line") }))],
      ["send the edit", () => answerEverything(world)],
      ["move one to Trash", () => act(() => engine().markDeleted(created[1]!, "2026-01-05T09:30:00.000Z"))],
      ["restore it", () => act(() => engine().markRestored(created[1]!))],
      ["edit one the service then refuses for good", async () => {
        await later();
        await act(() => world.value().edit(created[2]!, { title: "Refused" }));
        await answerEverything(world, async (call) => call.fail(httpError(422, "validation_error")));
      }],
      ["edit one the service has lost, which finds it gone", async () => {
        await later();
        world.transports[0]!.service.lose((await engine().getDocument(created[1]!))!.id!);
        await act(() => world.value().edit(created[1]!, { title: "Lost" }));
        await answerEverything(world);
      }],
      ["edit the gone one again, still unsent", async () => {
        await later();
        await act(() => world.value().edit(created[1]!, { title: "Lost again" }));
      }],
      ["keep the gone one's words as a new draft", () => act(() => world.value().keepAsNew(created[1]!))],
      ["set one aside", () => act(() => world.value().archive(created[0]!, true))],
      ["delete one for ever", () => act(() => world.value().forgetDocument(created[2]!))],
    ];
    const seen = new Set<string>();
    let idsBefore = world.value().serviceIds;
    for (const [name, step] of steps) {
      await step();
      await world.flushAll();
      const { documents, serviceIds, waitingToSend, queueDepth } = world.value();
      const ids = [...serviceIds].sort();
      expect({ step: name, order: documents.map((doc) => doc.localId), serviceIds: ids, waitingToSend, queueDepth }).toEqual({ step: name, ...(await fromScratch(world)) });
      // Views compare the set by identity: the same ids are the same set.
      if (ids.join() === [...idsBefore].sort().join()) expect({ step: name, kept: serviceIds === idsBefore }).toEqual({ step: name, kept: true });
      idsBefore = serviceIds;
      const ops = await world.storages[0]!.listPendingOps();
      for (const doc of await world.storages[0]!.listDocuments()) {
        if (doc.syncState === "error") seen.add("refused");
        if (doc.serverGoneAt && ops.some((op) => op.localId === doc.localId)) seen.add("gone with words waiting");
        if (doc.archivedAt) seen.add("set aside");
      }
    }
    // The run went through each state it means to.
    expect([...seen].sort()).toEqual(["gone with words waiting", "refused", "set aside"]);
  });
});
