/// The stand-in's whole memory: accounts, sessions, drafts with their versions, runs and
/// conversations, books, share links, goals and arc reports. Plain data, changed only by the
/// route handlers and the control surface; `reset` swaps in a fresh seed.

import { createHash } from "node:crypto";
import { type ArcAnalysis, type DocJson, type DocumentKind, type ProjectKind, type VersionOrigin, docToText } from "./contract";

export type Clock = () => number;

export interface VersionRecord {
  id: number;
  versionNumber: number;
  origin: VersionOrigin;
  label: string | null;
  title: string;
  body: string;
  contentJson: DocJson | null;
  bodyHash: string;
  createdAt: number;
}

export interface RunRecord {
  runId: string;
  tool: string;
  shortId: string | null;
  permalinkPath: string | null;
  versionId: number;
  versionNumber: number;
  createdAt: number;
  score: number | null;
  issueCount: number | null;
  /// The whole `ran` reply, answered again for a repeated run id.
  result: unknown;
  preRunVersionId: number | null;
}

export interface WorkshopMessageRecord {
  id: number;
  role: "user" | "assistant";
  content: string;
  draftRev: number | null;
  createdAt: number;
}

export interface ShareCommentRecord {
  id: number;
  anchorIndex: number;
  anchorText: string;
  authorName: string;
  bodyText: string;
  hidden: boolean;
  createdAt: number;
  reportedAt: number | null;
  removedAt: number | null;
  keptAt: number | null;
  blocked: boolean;
}

export interface ShareLinkRecord {
  id: number;
  token: string;
  createdAt: number;
  revokedAt: number | null;
  expiresAt: number | null;
  allowComments: boolean;
  allowKudos: boolean;
  viewCount: number;
  kudosCount: number;
  versionNumber: number | null;
  comments: ShareCommentRecord[];
}

export interface DraftRecord {
  id: number;
  ownerId: string;
  kind: DocumentKind;
  title: string;
  rev: number;
  contentJson: DocJson | null;
  body: string;
  projectId: number | null;
  formSlug: string | null;
  archivedAt: number | null;
  deletedAt: number | null;
  createdAt: number;
  updatedAt: number;
  clientId: string | null;
  /// The revision the create produced, answered again to a repeated create.
  createdRev: number;
  /// Place in its book; meaningful only while `projectId` is set.
  position: number;
  /// Save and resolve operations already applied, by op id, with the revision they produced,
  /// so a resent operation is recognised instead of applied twice.
  appliedOps: Map<string, number>;
  versions: VersionRecord[];
  runs: RunRecord[];
  overrides: Record<string, { syllables: number; stress?: string }>;
  audio: { durationSec: number; bodyHash: string; renderedAt: number } | null;
  workshop: WorkshopMessageRecord[];
  shareLinks: ShareLinkRecord[];
}

export interface ProjectRecord {
  id: number;
  ownerId: string;
  kind: ProjectKind;
  title: string;
  description: string;
  archivedAt: number | null;
  deletedAt: number | null;
  createdAt: number;
  updatedAt: number;
}

export interface GoalRecord {
  id: number;
  unit: "words" | "lines" | "stanzas" | "drafts";
  cadence: "weekly" | "deadline";
  target: number;
  startDate: string;
  endDate: string | null;
  daysOff: number[];
  status: "active" | "completed" | "archived";
}

export interface ArcReportRecord {
  id: number;
  piecesCount: number;
  resultsCount: number;
  spanStart: number;
  spanEnd: number;
  createdAt: number;
  /// The reading made when the report was asked for; later writing does not change it.
  analysis: ArcAnalysis;
}

export interface AccountRecord {
  userId: string;
  email: string;
  password: string;
  /// The capability words the account reports; tests narrow it to show "Soon" states.
  capabilities: string[];
  paper: "light" | "dark" | "sepia";
  paperUpdatedAt: number | null;
  timeZone: string | null;
  goals: GoalRecord[];
  arcReports: ArcReportRecord[];
  /// Words written per calendar day (`YYYY-MM-DD`), the ground of progress and streaks.
  wordsByDay: Map<string, number>;
}

export interface HandoffRecord {
  code: string;
  /// The browser step's own key, so the code itself never travels in a browser address.
  ticket: string;
  challenge: string;
  userId: string;
  method: "magic_link" | "google";
  callback: string;
  createdAt: number;
  used: boolean;
}

export interface PurgedRecord {
  id: number;
  ownerId: string;
  clientId: string | null;
  purgedAt: number;
}

type Sequence = "draft" | "version" | "project" | "link" | "comment" | "message" | "goal" | "arc";

export interface DeskState {
  accounts: Map<string, AccountRecord>;
  /// Sessions this process opened: token → writer.
  sessions: Map<string, string>;
  /// Sessions read back from the state file: the token's fingerprint → writer. The file never
  /// holds a token itself.
  keptSessions: Map<string, string>;
  drafts: Map<number, DraftRecord>;
  projects: Map<number, ProjectRecord>;
  purged: PurgedRecord[];
  handoffs: Map<string, HandoffRecord>;
  /// The hand-over codes in the order the browser step made them; tests read the latest.
  handoffOrder: string[];
  /// Drafts whose workshop reply is being written.
  workshopBusy: Set<number>;
  sequences: Record<Sequence, number>;
}

/// Where each id sequence starts in a state of its own making.
const FIRST_IDS: Record<Sequence, number> = { draft: 100, version: 500, project: 20, link: 40, comment: 900, message: 700, goal: 0, arc: 0 };

/// An empty state whose ids start `idBase` above the usual first ids; a state kept on disk uses a
/// base of its own so that a fresh file never hands out an id an earlier one did.
export function emptyState(idBase = 0): DeskState {
  const sequences = { ...FIRST_IDS };
  for (const key of Object.keys(sequences) as Sequence[]) sequences[key] += idBase;
  return {
    accounts: new Map(),
    sessions: new Map(),
    keptSessions: new Map(),
    drafts: new Map(),
    projects: new Map(),
    purged: [],
    handoffs: new Map(),
    handoffOrder: [],
    workshopBusy: new Set(),
    sequences,
  };
}

/// Carries every sequence of `from` that ran further into `into`, so ids handed out before a
/// reset are never handed out again after it.
export function keepSequencesAhead(into: DeskState, from: DeskState): void {
  for (const key of Object.keys(into.sequences) as Sequence[]) {
    into.sequences[key] = Math.max(into.sequences[key], from.sequences[key]);
  }
}

export function nextId(state: DeskState, sequence: Sequence): number {
  state.sequences[sequence] += 1;
  return state.sequences[sequence];
}

export function iso(ms: number): string {
  return new Date(ms).toISOString();
}

/// The writer's calendar day in UTC; the stand-in keeps no per-writer clock of its own.
export function calendarDay(ms: number): string {
  return iso(ms).slice(0, 10);
}

export function bodyHash(body: string): string {
  return createHash("sha256").update(body, "utf8").digest("hex").slice(0, 32);
}

export function tokenFingerprint(token: string): string {
  return createHash("sha256").update(token, "utf8").digest("hex");
}

/// The writer a bearer token signs in, from this process's sessions or the kept ones.
export function sessionUser(state: DeskState, token: string): string | undefined {
  return state.sessions.get(token) ?? state.keptSessions.get(tokenFingerprint(token));
}

export function endSession(state: DeskState, token: string): void {
  state.sessions.delete(token);
  state.keptSessions.delete(tokenFingerprint(token));
}

export function findAccountByEmail(state: DeskState, email: string): AccountRecord | undefined {
  const wanted = email.trim().toLowerCase();
  for (const account of state.accounts.values()) if (account.email === wanted) return account;
  return undefined;
}

export function piecesOf(state: DeskState, projectId: number): DraftRecord[] {
  return [...state.drafts.values()]
    .filter((d) => d.projectId === projectId && d.deletedAt === null)
    .sort((a, b) => a.position - b.position || a.id - b.id);
}

/// Adds a version of the draft's current words (or the given ones) and returns it.
export function addVersion(
  state: DeskState,
  draft: DraftRecord,
  origin: VersionOrigin,
  at: number,
  words: { title: string; body: string; contentJson: DocJson | null } = draft,
  label: string | null = null,
): VersionRecord {
  const last = draft.versions[draft.versions.length - 1];
  const version: VersionRecord = {
    id: nextId(state, "version"),
    versionNumber: (last?.versionNumber ?? 0) + 1,
    origin,
    label,
    title: words.title,
    body: words.body,
    contentJson: words.contentJson,
    bodyHash: bodyHash(words.body),
    createdAt: at,
  };
  draft.versions.push(version);
  return version;
}

/// Finds a draft of this writer; another writer's draft is as absent as a destroyed one.
export function ownedDraft(state: DeskState, userId: string, id: number): DraftRecord | undefined {
  const draft = state.drafts.get(id);
  return draft !== undefined && draft.ownerId === userId ? draft : undefined;
}

export function ownedProject(state: DeskState, userId: string, id: number): ProjectRecord | undefined {
  const project = state.projects.get(id);
  return project !== undefined && project.ownerId === userId ? project : undefined;
}

export function accountOf(state: DeskState, userId: string): AccountRecord {
  const account = state.accounts.get(userId);
  if (account === undefined) throw new Error(`session for a missing account ${userId}`);
  return account;
}

export function countWords(text: string): number {
  return text.split(/\s+/).filter((w) => w !== "").length;
}

export function addWords(account: AccountRecord, at: number, words: number): void {
  if (words <= 0) return;
  const day = calendarDay(at);
  account.wordsByDay.set(day, (account.wordsByDay.get(day) ?? 0) + words);
}

export interface NewDraft {
  ownerId: string;
  kind: DocumentKind;
  title: string;
  contentJson: DocJson | null;
  projectId: number | null;
  clientId: string | null;
  at: number;
}

export function createDraft(state: DeskState, init: NewDraft): DraftRecord {
  const position = init.projectId === null ? 0 : piecesOf(state, init.projectId).length;
  const draft: DraftRecord = {
    id: nextId(state, "draft"),
    ownerId: init.ownerId,
    kind: init.kind,
    title: init.title,
    rev: 1,
    contentJson: init.contentJson,
    body: init.contentJson === null ? "" : docToText(init.contentJson),
    projectId: init.projectId,
    formSlug: null,
    archivedAt: null,
    deletedAt: null,
    createdAt: init.at,
    updatedAt: init.at,
    clientId: init.clientId,
    createdRev: 1,
    position,
    appliedOps: new Map(),
    versions: [],
    runs: [],
    overrides: {},
    audio: null,
    workshop: [],
    shareLinks: [],
  };
  state.drafts.set(draft.id, draft);
  return draft;
}

/// Replaces a draft's words and moves it to the next revision.
export function writeWords(draft: DraftRecord, contentJson: DocJson, title: string, at: number): void {
  draft.contentJson = contentJson;
  draft.body = docToText(contentJson);
  draft.title = title;
  draft.rev += 1;
  draft.updatedAt = at;
}
