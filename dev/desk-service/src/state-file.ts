/// The stand-in's memory on disk, for the run command: one JSON file read once at start and
/// replaced whole (written beside it, flushed, renamed over it) after every change, so a killed
/// service leaves either the old file or the new one, never half of one.

import { randomBytes } from "node:crypto";
import { closeSync, constants, fsyncSync, mkdirSync, openSync, readFileSync, renameSync, rmSync, writeSync } from "node:fs";
import { homedir } from "node:os";
import { dirname, join } from "node:path";
import { z } from "zod";
import { ArcAnalysis, DocJson, DocumentKind, ProjectKind, VersionOrigin } from "./contract";
import { type DeskState, tokenFingerprint } from "./state";

/// Bumped when the layout below changes; an older file is refused rather than misread.
const FILE_VERSION = 1;

export class StateFileError extends Error {
  readonly code: "unreadable" | "invalid" | "unwritable";
  constructor(code: "unreadable" | "invalid" | "unwritable", message: string, cause?: unknown) {
    super(message, { cause });
    this.name = "StateFileError";
    this.code = code;
  }
}

/// `$XDG_DATA_HOME/lumeno-desk-service/state.json`, or under `~/.local/share` without it.
export function defaultStatePath(env: NodeJS.ProcessEnv = process.env, home: string = homedir()): string {
  const dataHome = env.XDG_DATA_HOME !== undefined && env.XDG_DATA_HOME.startsWith("/") ? env.XDG_DATA_HOME : join(home, ".local", "share");
  return join(dataHome, "lumeno-desk-service", "state.json");
}

const Millis = z.number().int();
const Id = z.number().int().positive();
const NullableMillis = Millis.nullable();

const Version = z.strictObject({
  id: Id,
  versionNumber: z.number().int().positive(),
  origin: VersionOrigin,
  label: z.string().nullable(),
  title: z.string(),
  body: z.string(),
  contentJson: DocJson.nullable(),
  bodyHash: z.string(),
  createdAt: Millis,
});

const Run = z.strictObject({
  runId: z.string(),
  tool: z.string(),
  shortId: z.string().nullable(),
  permalinkPath: z.string().nullable(),
  /// 0 for a run on a draft that had no version yet.
  versionId: z.number().int().nonnegative(),
  versionNumber: z.number().int().nonnegative(),
  createdAt: Millis,
  score: z.number().nullable(),
  issueCount: z.number().int().nullable(),
  result: z.unknown(),
  preRunVersionId: Id.nullable(),
});

const Comment = z.strictObject({
  id: Id,
  anchorIndex: z.number().int(),
  anchorText: z.string(),
  authorName: z.string(),
  bodyText: z.string(),
  hidden: z.boolean(),
  createdAt: Millis,
  reportedAt: NullableMillis,
  removedAt: NullableMillis,
  keptAt: NullableMillis,
  blocked: z.boolean(),
});

const ShareLink = z.strictObject({
  id: Id,
  token: z.string().min(1),
  createdAt: Millis,
  revokedAt: NullableMillis,
  expiresAt: NullableMillis,
  allowComments: z.boolean(),
  allowKudos: z.boolean(),
  viewCount: z.number().int(),
  kudosCount: z.number().int(),
  versionNumber: z.number().int().nullable(),
  comments: z.array(Comment),
});

const Draft = z.strictObject({
  id: Id,
  ownerId: z.string(),
  kind: DocumentKind,
  title: z.string(),
  rev: z.number().int().positive(),
  contentJson: DocJson.nullable(),
  body: z.string(),
  projectId: Id.nullable(),
  formSlug: z.string().nullable(),
  archivedAt: NullableMillis,
  deletedAt: NullableMillis,
  createdAt: Millis,
  updatedAt: Millis,
  clientId: z.string().nullable(),
  createdRev: z.number().int().positive(),
  position: z.number().int(),
  appliedOps: z.array(z.tuple([z.string(), z.number().int()])),
  versions: z.array(Version),
  runs: z.array(Run),
  overrides: z.record(z.string(), z.strictObject({ syllables: z.number().int(), stress: z.string().optional() })),
  audio: z.strictObject({ durationSec: z.number(), bodyHash: z.string(), renderedAt: Millis }).nullable(),
  workshop: z.array(
    z.strictObject({
      id: Id,
      role: z.enum(["user", "assistant"]),
      content: z.string(),
      draftRev: z.number().int().nullable(),
      createdAt: Millis,
    }),
  ),
  shareLinks: z.array(ShareLink),
});

const Project = z.strictObject({
  id: Id,
  ownerId: z.string(),
  kind: ProjectKind,
  title: z.string(),
  description: z.string(),
  archivedAt: NullableMillis,
  deletedAt: NullableMillis,
  createdAt: Millis,
  updatedAt: Millis,
});

const Account = z.strictObject({
  userId: z.string().min(1),
  email: z.string().min(1),
  password: z.string(),
  capabilities: z.array(z.string()),
  paper: z.enum(["light", "dark", "sepia"]),
  paperUpdatedAt: NullableMillis,
  timeZone: z.string().nullable(),
  goals: z.array(
    z.strictObject({
      id: Id,
      unit: z.enum(["words", "lines", "stanzas", "drafts"]),
      cadence: z.enum(["weekly", "deadline"]),
      target: z.number().int(),
      startDate: z.string(),
      endDate: z.string().nullable(),
      daysOff: z.array(z.number().int()),
      status: z.enum(["active", "completed", "archived"]),
    }),
  ),
  arcReports: z.array(
    z.strictObject({
      id: Id,
      piecesCount: z.number().int(),
      resultsCount: z.number().int(),
      spanStart: Millis,
      spanEnd: Millis,
      createdAt: Millis,
      analysis: ArcAnalysis,
    }),
  ),
  wordsByDay: z.array(z.tuple([z.string(), z.number().int()])),
});

const Handoff = z.strictObject({
  code: z.string(),
  ticket: z.string(),
  challenge: z.string(),
  userId: z.string(),
  method: z.enum(["magic_link", "google"]),
  callback: z.string(),
  createdAt: Millis,
  used: z.boolean(),
});

const Sequence = z.number().int().nonnegative();

const StateFileRecord = z.strictObject({
  version: z.literal(FILE_VERSION),
  accounts: z.array(Account),
  /// Token fingerprints, never tokens.
  sessions: z.array(z.tuple([z.string().regex(/^[0-9a-f]{64}$/), z.string()])),
  drafts: z.array(Draft),
  projects: z.array(Project),
  purged: z.array(z.strictObject({ id: Id, ownerId: z.string(), clientId: z.string().nullable(), purgedAt: Millis })),
  handoffs: z.array(Handoff),
  handoffOrder: z.array(z.string()),
  sequences: z.strictObject({
    draft: Sequence,
    version: Sequence,
    project: Sequence,
    link: Sequence,
    comment: Sequence,
    message: Sequence,
    goal: Sequence,
    arc: Sequence,
  }),
});
type StateFileRecord = z.infer<typeof StateFileRecord>;

/// The state as the file holds it; replies being written (`workshopBusy`) are not memory, and
/// sessions are kept by their token's fingerprint, so the file is no key to the account.
export function stateToText(state: DeskState): string {
  const record: StateFileRecord = {
    version: FILE_VERSION,
    accounts: [...state.accounts.values()].map((a) => ({ ...a, wordsByDay: [...a.wordsByDay] })),
    sessions: [...state.keptSessions, ...[...state.sessions].map(([token, user]): [string, string] => [tokenFingerprint(token), user])],
    drafts: [...state.drafts.values()].map((d) => ({ ...d, appliedOps: [...d.appliedOps] })),
    projects: [...state.projects.values()],
    purged: state.purged,
    handoffs: [...state.handoffs.values()],
    handoffOrder: state.handoffOrder,
    sequences: state.sequences,
  };
  return JSON.stringify(record);
}

/// Reads the file's text back into a state; anything the record refuses is `invalid`.
export function stateFromText(text: string): DeskState {
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch (error) {
    throw new StateFileError("invalid", "the state file is not JSON", error);
  }
  const parsed = StateFileRecord.safeParse(raw);
  if (!parsed.success) {
    const issue = parsed.error.issues[0];
    throw new StateFileError("invalid", `the state file does not hold a desk state (${issue?.path.join(".") ?? ""}: ${issue?.message ?? ""})`);
  }
  const r = parsed.data;
  return {
    accounts: new Map(r.accounts.map((a) => [a.userId, { ...a, wordsByDay: new Map(a.wordsByDay) }])),
    sessions: new Map(),
    keptSessions: new Map(r.sessions),
    drafts: new Map(r.drafts.map((d) => [d.id, { ...d, appliedOps: new Map(d.appliedOps) }])),
    projects: new Map(r.projects.map((p) => [p.id, p])),
    purged: r.purged,
    handoffs: new Map(r.handoffs.map((h) => [h.code, h])),
    handoffOrder: r.handoffOrder,
    workshopBusy: new Set(),
    sequences: r.sequences,
  };
}

/// The state kept at `path`, or null when there is no file yet.
export function readStateFile(path: string): DeskState | null {
  let text: string;
  try {
    text = readFileSync(path, "utf8");
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === "ENOENT") return null;
    throw new StateFileError("unreadable", `cannot read ${path}`, error);
  }
  return stateFromText(text);
}

/// Fresh names tried for the temporary file before giving up: only a folder someone keeps filling
/// with planted entries runs out of them.
const TEMPORARY_NAME_TRIES = 8;

/// Creates the temporary file beside `path` exclusively and without following a link, so an
/// entry planted at its name (a link to another of the writer's files) is never written through;
/// such a name is passed over for a fresh random one. The first name tried is this process's.
function createTemporary(path: string): { name: string; fd: number } {
  const flags = constants.O_WRONLY | constants.O_CREAT | constants.O_EXCL | constants.O_NOFOLLOW;
  let name = `${path}.${process.pid}.tmp`;
  for (let attempt = 1; ; attempt++) {
    try {
      return { name, fd: openSync(name, flags, 0o600) };
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code !== "EEXIST" || attempt === TEMPORARY_NAME_TRIES) {
        throw new StateFileError("unwritable", `cannot create a temporary file beside ${path}`, error);
      }
    }
    name = `${path}.${randomBytes(6).toString("hex")}.tmp`;
  }
}

/// Replaces the file at `path` with `text`: a temporary file in the same folder, flushed, then
/// renamed over the old one, and the folder flushed so the rename itself survives a crash.
export function writeStateFile(path: string, text: string): void {
  const folder = dirname(path);
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  const temporary = createTemporary(path);
  try {
    writeSync(temporary.fd, text);
    fsyncSync(temporary.fd);
  } catch (error) {
    closeSync(temporary.fd);
    rmSync(temporary.name, { force: true });
    throw error;
  }
  closeSync(temporary.fd);
  renameSync(temporary.name, path);
  const dir = openSync(folder, "r");
  try {
    fsyncSync(dir);
  } finally {
    closeSync(dir);
  }
}
