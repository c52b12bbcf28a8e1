/// A seeded random run: many drafts are edited while the service drops requests, loses
/// replies, delays them and delivers them out of order, fails with 5xx, answers saves with
/// 409 (another device got there first), the page dies and restarts from its library file, and
/// the engine is rebuilt within a living page, pulls run at any moment, and another device
/// rewrites drafts and writes new ones.
/// Once the faults stop, every draft's words on the service must be the last words the writer
/// typed (or another device's, written after the writer's last confirmed edit), the library
/// must hold the same words, every draft from the other device must be there exactly once,
/// and nothing may be left pending. Bounded by its step count, not by time.

import { describe, expect, it } from "vitest";
import { docToText } from "../contract";
import { createEngine, type Engine } from "./engine";
import { createLibraryFiles, type LibraryFiles } from "./library";
import type { StoreIo } from "./jsonFile";
import { FakeDeskService } from "./testing/fakeService";
import { httpError, networkError } from "./testing/fakeTransport";
import { OWNER, words } from "./testing/harness";
import { createManualScheduler } from "./testing/manualScheduler";
import { createMemoryStoreIo } from "./testing/memoryStoreIo";
import { settle } from "./testing/settle";
import type { SyncTransport } from "./transport";

const DRAFTS = 12;
const STEPS = 500;

function mulberry32(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/// The service behind a network that misbehaves at random while `faulty` is on.
function faultyTransport(service: FakeDeskService, rng: () => number, held: (() => void)[], faulty: () => boolean): SyncTransport {
  async function through<T>(apply: () => Promise<T>, beforeSave?: () => void): Promise<T> {
    if (!faulty()) return apply();
    const r = rng();
    if (r < 0.1) throw networkError();
    if (r < 0.2) throw httpError(503);
    if (r < 0.26 && beforeSave) beforeSave();
    const reply = await apply();
    if (r < 0.36) throw networkError();
    if (r < 0.6) return new Promise<T>((resolve) => held.push(() => resolve(reply)));
    return reply;
  }
  return {
    list: () => through(() => service.list()),
    create: (body) => through(() => service.create(body)),
    load: (id) => through(() => service.load(id)),
    save: (id, body) =>
      through(
        () => service.save(id, body),
        // Another device saves first, so this save meets a 409. A save the service already
        // applied is only being answered again: its words landed before the other device's.
        () => {
          if (service.drafts.has(id) && !service.hasApplied(body.opId)) service.remoteEdit(id, words(`remote edit ${rng().toFixed(6)}`));
        },
      ),
    resolve: (id, body) => through(() => service.resolve(id, body)),
    archive: (id, body) => through(() => service.archive(id, body)),
    versions: () => through(() => service.versions()),
    version: () => through(() => service.version()),
  };
}

interface Typed {
  /// The words of the last edit the engine confirmed as stored.
  confirmed: string;
  /// Words handed in whose edit had not settled when the page died: any of them may be on disk.
  maybe: Set<string>;
  issued: number;
  settled: number;
  /// Words another device saved after the writer's last confirmed edit was handed in.
  remote: { text: string; at: number } | null;
}

async function faultRun(seed: number) {
  const rng = mulberry32(seed);
  const pick = <T>(items: readonly T[]): T => items[Math.floor(rng() * items.length)] as T;
  const scheduler = createManualScheduler();
  const disk = createMemoryStoreIo();
  const service = new FakeDeskService();
  const held: (() => void)[] = [];
  let faulty = true;
  const transport = faultyTransport(service, rng, held, () => faulty);

  let page = 0;
  let ids = 0;
  let alive = { value: true };
  let engine: Engine;

  let files: LibraryFiles;
  let engineStarts = 0;

  async function startPage(): Promise<void> {
    page += 1;
    const life = { value: true };
    alive = life;
    // A dead page's writes never reach the disk, as when the process is gone.
    const io: StoreIo = {
      read: (name) => disk.read(name),
      write: async (name, contents) => {
        if (!life.value) throw "store_io";
        await disk.write(name, contents);
      },
    };
    files = createLibraryFiles(io);
    await startEngine();
  }

  /// A new engine in the same page, as when the signed-in view is rebuilt: the library is
  /// opened again and the old handle is retired while its requests may still be answered.
  async function startEngine(): Promise<void> {
    engineStarts += 1;
    const storage = await files.openLibrary(OWNER);
    engine = createEngine({
      storage,
      transport,
      scheduler,
      now: scheduler.now,
      newId: () => `p${page}-${String(++ids).padStart(8, "0")}`,
    });
    await engine.recover();
    void engine.flush();
  }

  await startPage();
  const typed = new Map<string, Typed>();
  const otherDevice = new Map<number, string>();
  let clock = 0;
  let pulls = 0;
  let rewrites = 0;
  for (let i = 0; i < DRAFTS; i += 1) {
    const text = `draft ${i} version 0`;
    const doc = await engine!.createDocument({ kind: i % 2 ? "story" : "poem", title: `Draft ${i}`, contentJson: words(text) });
    typed.set(doc.localId, { confirmed: text, maybe: new Set(), issued: 0, settled: 0, remote: null });
  }
  const localIds = [...typed.keys()];

  for (let step = 0; step < STEPS; step += 1) {
    const r = rng();
    if (r < 0.45) {
      const localId = pick(localIds);
      const entry = typed.get(localId) as Typed;
      const n = (entry.issued += 1);
      const text = `draft ${localId} version ${n}`;
      const issuedAt = (clock += 1);
      entry.maybe.add(text);
      engine!.edit(localId, { contentJson: words(text) }).then(
        () => {
          if (n > entry.settled) {
            entry.settled = n;
            entry.confirmed = text;
            entry.maybe.clear();
            if (entry.remote && entry.remote.at < issuedAt) entry.remote = null;
          }
        },
        () => undefined,
      );
    } else if (r < 0.62) {
      const count = Math.ceil(rng() * held.length);
      for (let i = 0; i < count && held.length > 0; i += 1) held.splice(Math.floor(rng() * held.length), 1)[0]?.();
    } else if (r < 0.77) {
      scheduler.advance(Math.floor(rng() * 4_000));
    } else if (r < 0.82) {
      engine!.setOnline(!engine!.isOnline());
    } else if (r < 0.9) {
      for (const doc of await engine!.listDocuments({ includeDeleted: true })) {
        if (doc.conflict) void engine!.resolveConflict(doc.localId, "keep_mine").catch(() => undefined);
      }
    } else if (r < 0.92) {
      engine!.dispose();
      alive.value = false;
      await startPage();
    } else if (r < 0.94) {
      engine!.dispose();
      await startEngine();
    } else if (r < 0.965) {
      pulls += 1;
      void engine!.pullAll().catch(() => undefined);
    } else if (r < 0.985) {
      const localId = pick(localIds);
      const remote = service.byLocalId(localId);
      if (remote) {
        const text = `another device on ${localId} at ${step}`;
        service.remoteEdit(remote.id, words(text));
        rewrites += 1;
        (typed.get(localId) as Typed).remote = { text, at: (clock += 1) };
      }
    } else {
      const text = `written on another device at ${step}`;
      const made = await service.create({ clientId: `other-device-${step}`, kind: "poem", title: "Elsewhere", contentJson: words(text) });
      otherDevice.set(made.document.id, text);
    }
    await settle(2);
  }

  // The faults stop; the writer stays and answers every conflict by keeping their words.
  faulty = false;
  await settle();
  engine!.setOnline(true);
  for (let round = 0; round < 200; round += 1) {
    while (held.length > 0) held.shift()?.();
    await settle(5);
    for (const doc of await engine!.listDocuments({ includeDeleted: true })) {
      if (doc.conflict) await engine!.resolveConflict(doc.localId, "keep_mine");
    }
    await engine!.flush();
    await engine!.pullAll().catch(() => undefined);
    scheduler.advance(60_000);
    await settle(5);
    const docs = await engine!.listDocuments({ includeDeleted: true });
    if ((await engine!.queueDepth()) === 0 && held.length === 0 && docs.every((d) => d.syncState === "synced")) break;
  }

  let lost = 0;
  const problems: string[] = [];
  for (const localId of localIds) {
    const entry = typed.get(localId) as Typed;
    const local = await engine!.getDocument(localId);
    const remote = service.byLocalId(localId);
    const remoteText = remote ? docToText(remote.contentJson) : "(missing on the service)";
    const acceptable = new Set([entry.confirmed, ...entry.maybe, ...(entry.remote ? [entry.remote.text] : [])]);
    if (!acceptable.has(remoteText) || !local || docToText(local.contentJson) !== remoteText) {
      lost += 1;
      problems.push(`${localId}: service has "${remoteText}", writer typed ${[...acceptable].map((t) => `"${t}"`).join(" or ")}`);
    }
    if (local && (local.dirty || local.syncState !== "synced")) problems.push(`${localId}: left ${local.syncState}`);
  }
  const everything = await engine!.listDocuments({ includeDeleted: true });
  for (const [id, text] of otherDevice) {
    const copies = everything.filter((d) => d.id === id);
    if (copies.length !== 1 || docToText(copies[0]!.contentJson) !== text) {
      problems.push(`draft ${id} from another device: ${copies.length} local copies`);
    }
  }
  const serverIds = everything.map((d) => d.id).filter((id) => id !== null);
  if (new Set(serverIds).size !== serverIds.length) problems.push("two local drafts share one service draft");
  const pending = await engine!.queueDepth();
  console.log(`fault run seed ${seed}: ${page} page starts, ${engineStarts} engine starts, drafts checked ${localIds.length}, ${pulls} pulls, ${rewrites} rewrites and ${otherDevice.size} drafts from another device, words lost ${lost}`);
  return { lost, problems, pending };
}

describe("randomized fault run", () => {
  // A cap for slow, shared CI machines, not a speed check: the run is bounded by its steps.
  const CAP_MS = 120_000;
  it.each([1, 7, 2024, 31337])(
    "seed %i converges with no words lost",
    async (seed) => {
      const result = await faultRun(seed);
      expect(result.problems).toEqual([]);
      expect(result.lost).toBe(0);
      expect(result.pending).toBe(0);
    },
    CAP_MS,
  );
});
