/// A seeded random run: drafts are edited, set aside and restored while the service drops
/// requests, loses replies, delays them and delivers them out of order, fails with 5xx, refuses
/// with 429, answers saves with 409 (another device got there first), loses whole drafts and
/// hands their ids to other drafts (so saves, set-asides, resolutions, loads and listings are
/// answered about another draft under the id, and a create sent again is answered 410); the
/// disk refuses a few of the library's writes, and now
/// and then fills while the writer closes the window; the page dies and restarts from its library
/// file (recovery replays what it left), the engine is rebuilt within a living page, pulls of the
/// whole library and of single drafts run at any moment and overlap, another device rewrites
/// drafts and writes new ones, and the writer keeps every draft the service lost as a new one.
/// Once the faults stop and the network comes back, every draft's words on the service must be
/// the last words the writer typed (or another device's, written after the writer's last
/// confirmed edit), its set-aside state the last one chosen, the library must hold the same,
/// every draft from the other device must be there exactly once, and nothing may be left
/// unsent. Bounded by its step count, not by time.

import { afterAll, describe, expect, it } from "vitest";
import { docToText } from "../contract";
import { seededRandom } from "../testing/seededRandom";
import { createEngine, type Engine } from "./engine";
import { createLibraryFiles, type LibraryFiles } from "./library";
import type { StoreIo } from "./jsonFile";
import type { LibraryStorage } from "./storage";
import { hasUnsentWork } from "./listing";
import { FakeDeskService, REUSED_FIRST_REV } from "./testing/fakeService";
import { httpError, networkError } from "./testing/fakeTransport";
import { OWNER, words } from "./testing/harness";
import { createManualScheduler } from "./testing/manualScheduler";
import { createMemoryStoreIo } from "./testing/memoryStoreIo";
import { settle } from "./testing/settle";
import type { SyncTransport } from "./transport";

/// `SEED=n` runs that one seed alone, to follow a failure.
const SEEDS = process.env.SEED ? [Number(process.env.SEED)] : Array.from({ length: 200 }, (_, i) => i * 7919 + 1);
/// The share of library writes the disk refuses while the faults run.
const WRITE_REFUSALS = 0.03;
const DRAFTS = 8;
const STEPS = 160;

/// What a run did, summed over the seeds and printed.
interface Counts {
  edits: number;
  refusals: number;
  setAsides: number;
  lostByService: number;
  reusedIds: number;
  keeps: number;
  restarts: number;
  refusedWrites: number;
  draftPulls: number;
  closesWhileFull: number;
}

/// The service behind a network that misbehaves at random while `faulty` is on.
function faultyTransport(
  service: FakeDeskService,
  rng: () => number,
  held: (() => void)[],
  faulty: () => boolean,
  counts: Counts,
  otherDevice: Map<number, string>,
): SyncTransport {
  /// The service loses the draft and makes another under its id just before a request about it.
  const reuse = (id: number) => {
    if (!faulty() || !service.drafts.has(id) || otherDevice.has(id) || rng() >= 0.02) return;
    counts.reusedIds += 1;
    service.lose(id);
    service.reuseId(id, rng() < 0.5 ? "poem" : "story", words(`another draft under ${id}`), REUSED_FIRST_REV);
  };
  async function through<T>(apply: () => Promise<T>, beforeSave?: () => void): Promise<T> {
    if (!faulty()) return apply();
    const r = rng();
    if (r < 0.08) throw networkError();
    if (r < 0.14) throw httpError(503);
    if (r < 0.2) {
      counts.refusals += 1;
      throw httpError(429, "rate_limited");
    }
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
    save: (id, body) => {
      reuse(id);
      return through(
        () => service.save(id, body),
        // Another device saves first, so this save meets a 409. A save the service already
        // applied is only being answered again: its words landed before the other device's.
        () => {
          if (!service.drafts.has(id) || service.hasApplied(body.opId)) return;
          const text = `remote edit ${rng().toFixed(6)}`;
          service.remoteEdit(id, words(text));
          // The id may name another device's draft now, whose words this edit then are.
          if (otherDevice.has(id)) otherDevice.set(id, text);
        },
      );
    },
    // A resolution names no revision, so a service would take one meant for a lost draft onto
    // the draft now under its id, and no answer could undo that (this service declines it, see
    // `resolvesOnlyConflicts`); here the id is also reused between applying one and answering,
    // so the answer is about the other draft.
    resolve: (id, body) =>
      through(async () => {
        const reply = await service.resolve(id, body);
        reuse(id);
        const now = service.drafts.get(id);
        return now && now.createdAt !== reply.document.createdAt ? { ...reply, document: structuredClone(now) } : reply;
      }),
    archive: (id, body) => {
      reuse(id);
      return through(() => service.archive(id, body));
    },
    versions: () => through(() => service.versions()),
    version: () => through(() => service.version()),
  };
}

/// What the writer asked of one value (words, or the set-aside state): the last request the
/// engine confirmed as stored, and those handed in since, any of which may be on disk.
interface Asked<T> {
  confirmed: T;
  maybe: Set<T>;
  issued: number;
  settled: number;
}

function asked<T>(value: T): Asked<T> {
  return { confirmed: value, maybe: new Set(), issued: 0, settled: 0 };
}

/// Records a request; returns what to call when the engine confirms it.
function ask<T>(entry: Asked<T>, value: T): () => boolean {
  const n = (entry.issued += 1);
  entry.maybe.add(value);
  return () => {
    if (n <= entry.settled) return false;
    entry.settled = n;
    entry.confirmed = value;
    entry.maybe.clear();
    return true;
  };
}

interface Draft {
  words: Asked<string>;
  aside: Asked<boolean>;
  /// Words another device saved after the writer's last confirmed edit was handed in.
  remote: { text: string; at: number } | null;
}

interface RunFigures extends Counts {
  lost: number;
  unsent: number;
  problems: string[];
}

async function faultRun(seed: number): Promise<RunFigures> {
  const rng = seededRandom(seed);
  const pick = <T>(items: readonly T[]): T => items[Math.floor(rng() * items.length)] as T;
  const scheduler = createManualScheduler();
  const disk = createMemoryStoreIo();
  const service = new FakeDeskService();
  service.resolvesOnlyConflicts = true;
  /// Ids of the writer's drafts the service lost, which it may hand to a draft another device writes.
  const lostIds: number[] = [];
  const held: (() => void)[] = [];
  let faulty = true;
  /// The disk is full: every library write is refused.
  let diskFull = false;
  const counts: Counts = {
    edits: 0,
    refusals: 0,
    setAsides: 0,
    lostByService: 0,
    reusedIds: 0,
    keeps: 0,
    restarts: 0,
    refusedWrites: 0,
    draftPulls: 0,
    closesWhileFull: 0,
  };
  /// Drafts another device wrote, with their words.
  const otherDevice = new Map<number, string>();
  const transport = faultyTransport(service, rng, held, () => faulty, counts, otherDevice);

  let page = 0;
  let ids = 0;
  let alive = { value: true };
  let engine: Engine;
  let files: LibraryFiles;

  const drafts = new Map<string, Draft>();
  /// Where each draft the writer started lives now: a kept copy takes over its source's words.
  const current = new Map<string, string>();
  const follow = (from: string, to: string) => {
    for (const [origin, at] of current) if (at === from) current.set(origin, to);
  };

  async function startPage(): Promise<void> {
    page += 1;
    const life = { value: true };
    alive = life;
    // A dead page's writes never reach the disk, as when the process is gone.
    const io: StoreIo = {
      read: (name) => disk.read(name),
      write: async (name, pieces) => {
        if (!life.value) throw "store_io";
        if (diskFull || (faulty && rng() < WRITE_REFUSALS)) {
          counts.refusedWrites += 1;
          throw "store_io";
        }
        await disk.write(name, pieces);
      },
    };
    files = createLibraryFiles(io);
    await startEngine();
  }

  /// A new engine in the same page, as when the signed-in view is rebuilt: the library is
  /// opened again and the old handle is retired while its requests may still be answered.
  /// A start the disk refuses is tried again, as the writer would open the window again.
  async function startEngine(): Promise<void> {
    for (let tries = 1; ; tries += 1) {
      let storage: LibraryStorage;
      try {
        storage = await files.openLibrary(OWNER);
      } catch (failure) {
        if (tries >= 20) throw failure;
        continue;
      }
      engine = createEngine({
        storage,
        transport,
        scheduler,
        now: scheduler.now,
        newId: () => `p${page}-${String(++ids).padStart(8, "0")}`,
      });
      // Keeps cut short by the last page finish during recovery.
      engine.subscribe((event) => {
        if (event.type === "kept") follow(event.from, event.to);
      });
      try {
        await engine.recover();
        break;
      } catch (failure) {
        engine.dispose();
        if (tries >= 20) throw failure;
      }
    }
    void engine.flush();
  }

  let clock = 0;
  function edit(origin: string): void {
    const entry = drafts.get(origin) as Draft;
    const text = `draft ${origin} version ${entry.words.issued + 1}`;
    const issuedAt = (clock += 1);
    const confirm = ask(entry.words, text);
    const issued = entry.words.issued;
    counts.edits += 1;
    const life = alive;
    const attempt = (localId: string, tries: number): void => {
      engine.edit(localId, { contentJson: words(text) }).then(
        () => {
          if (confirm() && entry.remote && entry.remote.at < issuedAt) entry.remote = null;
        },
        // The draft was kept as new while the edit waited: the writer's page follows the copy.
        // The disk refused the write: the editor keeps the words and commits them again a little
        // later, as long as its page lives.
        () => {
          const now = current.get(origin) as string;
          // A newer edit carries newer words; the editor commits those, never these again.
          if (tries >= 6 || !life.value || entry.words.issued !== issued) return;
          if (now !== localId) attempt(now, tries + 1);
          else {
            scheduler.setTimeout(() => {
              if (life.value && entry.words.issued === issued) attempt(current.get(origin) as string, tries + 1);
            }, 2_000);
          }
        },
      );
    };
    attempt(current.get(origin) as string, 0);
  }

  function setAside(origin: string): void {
    const entry = drafts.get(origin) as Draft;
    const value = !entry.aside.confirmed;
    const confirm = ask(entry.aside, value);
    counts.setAsides += 1;
    engine.archive(current.get(origin) as string, value).then(confirm, () => undefined);
  }

  /// The writer keeps every draft the service no longer has as a new draft.
  async function keepGone(): Promise<void> {
    for (const localId of new Set(current.values())) {
      const doc = await engine.getDocument(localId).catch(() => null);
      if (!doc?.serverGoneAt) continue;
      const kept = await engine.keepAsNew(localId).catch(() => null);
      if (kept) {
        counts.keeps += 1;
        follow(localId, kept.localId);
      }
    }
  }

  /// The writer's first drafts, made again until the disk takes them.
  async function createFirmly(input: Parameters<Engine["createDocument"]>[0]) {
    for (let tries = 1; ; tries += 1) {
      try {
        return await engine.createDocument(input);
      } catch (failure) {
        if (tries >= 20) throw failure;
      }
    }
  }

  await startPage();
  for (let i = 0; i < DRAFTS; i += 1) {
    const text = `draft ${i} version 0`;
    const doc = await createFirmly({ kind: i % 2 ? "story" : "poem", title: `Draft ${i}`, contentJson: words(text) });
    drafts.set(doc.localId, { words: asked(text), aside: asked(false), remote: null });
    current.set(doc.localId, doc.localId);
  }
  const origins = [...drafts.keys()];

  for (let step = 0; step < STEPS; step += 1) {
    const r = rng();
    if (r < 0.4) edit(pick(origins));
    else if (r < 0.44) setAside(pick(origins));
    else if (r < 0.58) {
      const count = Math.ceil(rng() * held.length);
      for (let i = 0; i < count && held.length > 0; i += 1) held.splice(Math.floor(rng() * held.length), 1)[0]?.();
    } else if (r < 0.72) {
      scheduler.advance(Math.floor(rng() * 4_000));
    } else if (r < 0.77) {
      engine!.setOnline(!engine!.isOnline());
    } else if (r < 0.83) {
      for (const doc of await engine!.listDocuments({ includeDeleted: true })) {
        if (doc.conflict) void engine!.resolveConflict(doc.localId, "keep_mine").catch(() => undefined);
      }
    } else if (r < 0.86) {
      await keepGone();
    } else if (r < 0.88) {
      engine!.dispose();
      alive.value = false;
      counts.restarts += 1;
      await startPage();
    } else if (r < 0.89) {
      engine!.dispose();
      await startEngine();
    } else if (r < 0.9) {
      // The disk fills and the writer closes the window: the close sends what it can, the
      // writer lets the window go with whatever the disk did not take, and opens it again once
      // there is room.
      diskFull = true;
      counts.closesWhileFull += 1;
      void engine!.flush();
      scheduler.advance(Math.floor(rng() * 3_000));
      await settle(2);
      engine!.dispose();
      alive.value = false;
      diskFull = false;
      counts.restarts += 1;
      await startPage();
    } else if (r < 0.92) {
      void engine!.pullAll().catch(() => undefined);
    } else if (r < 0.94) {
      // A single draft brought up to date (a trash restore, a tool's stale check) beside the
      // other loads of it.
      const known = await engine!.getDocument(current.get(pick(origins)) as string).catch(() => null);
      if (known?.id) {
        counts.draftPulls += 1;
        void engine!.pull(known.id).catch(() => undefined);
      }
    } else if (r < 0.95) {
      const remote = service.byLocalId(current.get(pick(origins)) as string);
      if (remote) {
        counts.lostByService += 1;
        service.lose(remote.id);
        // Half the time another draft takes the id at once; otherwise the next draft another
        // device writes may.
        if (rng() < 0.5) {
          counts.reusedIds += 1;
          service.reuseId(remote.id, rng() < 0.5 ? "poem" : "story", words(`another draft under ${remote.id}`), REUSED_FIRST_REV);
        } else lostIds.push(remote.id);
      }
    } else if (r < 0.98) {
      const origin = pick(origins);
      const remote = service.byLocalId(current.get(origin) as string);
      if (remote) {
        const text = `another device on ${origin} at ${step}`;
        service.remoteEdit(remote.id, words(text));
        (drafts.get(origin) as Draft).remote = { text, at: (clock += 1) };
      }
    } else {
      const text = `written on another device at ${step}`;
      const reused = lostIds.length > 0 && rng() < 0.5 ? lostIds.shift() : undefined;
      if (reused !== undefined && !service.drafts.has(reused)) {
        counts.reusedIds += 1;
        otherDevice.set(service.reuseId(reused, "poem", words(text), REUSED_FIRST_REV).id, text);
      } else {
        const made = await service.create({ clientId: `other-device-${step}`, kind: "poem", title: "Elsewhere", contentJson: words(text) });
        otherDevice.set(made.document.id, text);
      }
    }
    await settle(2);
  }

  // The faults stop and the network comes back; the writer stays, answers every conflict by
  // keeping their words, and keeps every draft the service lost.
  faulty = false;
  await settle();
  for (let round = 0; round < 100; round += 1) {
    while (held.length > 0) held.shift()?.();
    await settle(5);
    engine!.setOnline(false);
    engine!.setOnline(true);
    await keepGone();
    for (const doc of await engine!.listDocuments({ includeDeleted: true })) {
      if (doc.conflict) await engine!.resolveConflict(doc.localId, "keep_mine");
    }
    await engine!.flush();
    await engine!.pullAll().catch(() => undefined);
    scheduler.advance(60_000);
    await settle(5);
    // Gone drafts with nothing unsent are not listed, so the writer's own drafts are read too.
    const mine = await Promise.all([...new Set(current.values())].map((id) => engine!.getDocument(id).catch(() => null)));
    const docs = [...(await engine!.listDocuments({ includeDeleted: true })), ...mine.filter((d) => d !== null)];
    if ((await engine!.queueDepth()) === 0 && held.length === 0 && docs.every((d) => d.syncState === "synced" && !d.serverGoneAt)) break;
  }

  let lost = 0;
  const problems: string[] = [];
  for (const origin of origins) {
    const entry = drafts.get(origin) as Draft;
    const localId = current.get(origin) as string;
    const local = await engine!.getDocument(localId);
    const remote = service.byLocalId(localId);
    const remoteText = remote ? docToText(remote.contentJson) : "(missing on the service)";
    const acceptable = new Set([entry.words.confirmed, ...entry.words.maybe, ...(entry.remote ? [entry.remote.text] : [])]);
    if (!acceptable.has(remoteText) || !local || docToText(local.contentJson) !== remoteText) {
      lost += 1;
      problems.push(`${origin} (now ${localId}): service has "${remoteText}", writer typed ${[...acceptable].map((t) => `"${t}"`).join(" or ")}`);
    }
    const aside = new Set([entry.aside.confirmed, ...entry.aside.maybe]);
    const remoteAside = remote ? remote.archivedAt !== null : null;
    if (remoteAside === null || !aside.has(remoteAside) || !local || (local.archivedAt !== null) !== remoteAside) {
      problems.push(`${origin}: set aside on the service ${String(remoteAside)}, locally ${String(local?.archivedAt)}`);
    }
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
  // Every record, listed or not: a hidden draft with words the service never got is stranded.
  let unsent = 0;
  for (const localId of new Set([...current.values(), ...everything.map((d) => d.localId)])) {
    const doc = await engine!.getDocument(localId);
    if (doc && (hasUnsentWork(doc) || doc.serverGoneAt)) unsent += 1;
  }
  if (unsent > 0) problems.push(`${unsent} drafts left unsent`);
  const depth = await engine!.queueDepth();
  if (depth > 0) problems.push(`${depth} operations still queued`);
  return { ...counts, lost, unsent, problems };
}

describe("randomized fault run", () => {
  const keys = [
    "edits",
    "refusals",
    "setAsides",
    "lostByService",
    "reusedIds",
    "keeps",
    "restarts",
    "refusedWrites",
    "draftPulls",
    "closesWhileFull",
    "lost",
    "unsent",
  ] as const;
  const totals = { seeds: 0, ...Object.fromEntries(keys.map((key) => [key, 0])) } as Record<(typeof keys)[number] | "seeds", number>;
  afterAll(() => {
    console.log(
      `fault run over ${totals.seeds} seeds: ${totals.edits} edits, ${totals.lost} words lost, ${totals.unsent} drafts left unsent ` +
        `(${totals.refusals} refusals with 429, ${totals.setAsides} set-asides and restores, ${totals.lostByService} drafts lost by the service, ` +
        `${totals.reusedIds} ids reused, ${totals.keeps} kept as new, ${totals.restarts} page restarts with recovery, ` +
        `${totals.refusedWrites} library writes refused, ${totals.closesWhileFull} closes while the disk was full, ` +
        `${totals.draftPulls} single-draft pulls beside the others)`,
    );
  });

  // A cap for slow, shared CI machines, not a speed check: the run is bounded by its steps.
  const CAP_MS = 60_000;
  it.each(SEEDS)(
    "seed %i converges with no words lost and nothing unsent",
    async (seed) => {
      const result = await faultRun(seed);
      totals.seeds += 1;
      for (const key of keys) totals[key] += result[key];
      expect(result.problems).toEqual([]);
      expect(result.lost).toBe(0);
      expect(result.unsent).toBe(0);
    },
    CAP_MS,
  );
});
