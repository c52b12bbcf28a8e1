/// The test-only control surface: scripted faults, the request log, changes "from another
/// device", sessions without the sign-in screen, and reset to the seed. The same operations
/// are offered in-process (`DeskControl`) and over HTTP under /__control/ (`controlRoute`).

import { DocJson, NATIVE_AUTH_PATHS, textToDoc } from "./contract";
import { type FaultSpec, FaultSpecError, makeRule } from "./faults";
import type { LogEntry } from "./request-log";
import { type Reply, json } from "./reply";
import { openSession } from "./routes/auth";
import { purgeDraft } from "./routes/drafts";
import type { ServiceCore } from "./server";
import { type DeskState, accountOf, keepSequencesAhead, addWords, countWords, findAccountByEmail, nextId, writeWords } from "./state";
import { serverDocument, shareComment } from "./views";
import { DEMO_ACCOUNT } from "./settings";

export interface RemoteEdit {
  /// Plain text, turned into paragraphs; or `contentJson` for an exact tree.
  readonly text?: string;
  readonly contentJson?: DocJson;
  readonly title?: string;
}

export interface ReaderNote {
  readonly linkId?: number;
  readonly authorName: string;
  readonly bodyText: string;
  readonly anchorIndex?: number;
  readonly anchorText?: string;
}

export interface HandoffView {
  readonly code: string;
  readonly callback: string;
  /// The browser step's address (relative to the service origin) that leads to the callback.
  readonly browserPath: string;
}

export class ControlError extends Error {
  readonly status: number;
  constructor(status: number, message: string) {
    super(message);
    this.name = "ControlError";
    this.status = status;
  }
}

export class DeskControl {
  readonly #core: ServiceCore;
  readonly #seed: () => DeskState;
  #ruleIds = 0;

  constructor(core: ServiceCore, seed: () => DeskState) {
    this.#core = core;
    this.#seed = seed;
  }

  /// The live state, for tests that need to look deeper than the operations below.
  get state(): DeskState {
    return this.#core.state;
  }

  /// Scripts a fault; returns its id.
  fault(spec: FaultSpec): number {
    this.#ruleIds += 1;
    this.#core.faults = [...this.#core.faults, makeRule(this.#ruleIds, spec)];
    return this.#ruleIds;
  }

  clearFaults(): void {
    this.#core.faults = [];
  }

  /// Faults still waiting to fire, with their remaining counts.
  pendingFaults(): { id: number; remaining: number; kind: string }[] {
    return this.#core.faults.map((r) => ({ id: r.id, remaining: r.remaining, kind: r.action.kind }));
  }

  log(): readonly LogEntry[] {
    return this.#core.log.entries();
  }

  clearLog(): void {
    this.#core.log.clear();
  }

  /// Back to the seed: faults, log and stalled requests go; sessions of accounts that still
  /// exist stay, so a signed-in application keeps working across tests. Ids made since the seed
  /// are not made again.
  reset(): void {
    for (const res of this.#core.stalled) res.destroy();
    this.#core.stalled.clear();
    const before = this.#core.state;
    const sessions = before.sessions;
    this.#core.state = this.#seed();
    keepSequencesAhead(this.#core.state, before);
    for (const [token, userId] of sessions) {
      if (this.#core.state.accounts.has(userId)) this.#core.state.sessions.set(token, userId);
    }
    for (const [fingerprint, userId] of before.keptSessions) {
      if (this.#core.state.accounts.has(userId)) this.#core.state.keptSessions.set(fingerprint, userId);
    }
    this.#core.faults = [];
    this.#core.log.clear();
  }

  /// Opens a session without the sign-in screen; returns the bearer token.
  signIn(email: string = DEMO_ACCOUNT.email): string {
    const account = findAccountByEmail(this.#core.state, email);
    if (account === undefined) throw new ControlError(404, "no such account");
    return openSession(this.#core.state, account.userId);
  }

  /// Ends every session of the account (or all), so the next call with their tokens gets 401.
  expireSessions(email?: string): void {
    const userId = email === undefined ? null : findAccountByEmail(this.#core.state, email)?.userId;
    for (const sessions of [this.#core.state.sessions, this.#core.state.keptSessions]) {
      for (const [key, owner] of [...sessions]) {
        if (userId === null || owner === userId) sessions.delete(key);
      }
    }
  }

  setCapabilities(words: readonly string[], email: string = DEMO_ACCOUNT.email): void {
    const account = findAccountByEmail(this.#core.state, email);
    if (account === undefined) throw new ControlError(404, "no such account");
    account.capabilities = [...words];
  }

  #draft(id: number) {
    const draft = this.#core.state.drafts.get(id);
    if (draft === undefined) throw new ControlError(404, "no such draft");
    return draft;
  }

  draft(id: number) {
    const draft = this.#core.state.drafts.get(id);
    return draft === undefined ? null : serverDocument(draft);
  }

  drafts() {
    return [...this.#core.state.drafts.values()].sort((a, b) => a.id - b.id).map(serverDocument);
  }

  /// Changes a draft as another device would: new words, the next revision.
  editDraft(id: number, edit: RemoteEdit) {
    const draft = this.#draft(id);
    if (edit.contentJson !== undefined && !DocJson.safeParse(edit.contentJson).success) {
      throw new ControlError(400, "contentJson is not a document");
    }
    const contentJson = edit.contentJson ?? (edit.text === undefined ? draft.contentJson : textToDoc(edit.text, draft.kind));
    const now = this.#core.clock();
    const before = countWords(draft.body);
    writeWords(draft, contentJson ?? { type: "doc", content: [] }, edit.title ?? draft.title, now);
    addWords(accountOf(this.#core.state, draft.ownerId), now, countWords(draft.body) - before);
    return serverDocument(draft);
  }

  /// Moves a draft to the trash as another device would.
  trashDraft(id: number) {
    const draft = this.#draft(id);
    draft.deletedAt = this.#core.clock();
    draft.updatedAt = draft.deletedAt;
    return serverDocument(draft);
  }

  /// Destroys a draft for good as another device would.
  purgeDraft(id: number): void {
    purgeDraft({ state: this.#core.state, now: this.#core.clock() }, this.#draft(id));
  }

  /// A reader's note on a draft's share link (the newest live one unless named), as the public
  /// site would add it.
  addComment(draftId: number, note: ReaderNote) {
    const draft = this.#draft(draftId);
    const live = draft.shareLinks.filter((l) => l.revokedAt === null);
    const link = note.linkId === undefined ? live[live.length - 1] : draft.shareLinks.find((l) => l.id === note.linkId);
    if (link === undefined) throw new ControlError(404, "no such share link");
    if (typeof note.authorName !== "string" || typeof note.bodyText !== "string") {
      throw new ControlError(400, "authorName and bodyText are required");
    }
    const comment = {
      id: nextId(this.#core.state, "comment"),
      anchorIndex: note.anchorIndex ?? -1,
      anchorText: note.anchorText ?? "",
      authorName: note.authorName,
      bodyText: note.bodyText,
      hidden: false,
      createdAt: this.#core.clock(),
      reportedAt: null,
      removedAt: null,
      keptAt: null,
      blocked: false,
    };
    link.comments.push(comment);
    return shareComment(comment, link.id);
  }

  /// The latest browser hand-over, as the browser would see it.
  latestHandoff(): HandoffView | null {
    const code = this.#core.state.handoffOrder[this.#core.state.handoffOrder.length - 1];
    const record = code === undefined ? undefined : this.#core.state.handoffs.get(code);
    if (record === undefined) return null;
    const base = record.method === "google" ? NATIVE_AUTH_PATHS.google : NATIVE_AUTH_PATHS.landing;
    return { code: record.code, callback: record.callback, browserPath: `${base}?ticket=${encodeURIComponent(record.ticket)}` };
  }
}

function idFrom(text: string | undefined): number {
  const id = Number(text);
  if (!Number.isInteger(id) || id < 1) throw new ControlError(400, "bad id");
  return id;
}

function object(body: unknown): Record<string, unknown> {
  return body !== null && typeof body === "object" && !Array.isArray(body) ? (body as Record<string, unknown>) : {};
}

/// The control operations over HTTP. Fault paths arrive as globs, or as `{regex: "..."}`.
export function controlRoute(control: DeskControl): (method: string, path: string, body: unknown) => Reply {
  return (method, path, body) => {
    const parts = path.split("/").filter((p) => p !== "").slice(1);
    const key = `${method} ${parts.map((p, i) => (i === 1 && parts[0] === "drafts" ? ":id" : p)).join("/")}`;
    const args = object(body);
    try {
      switch (key) {
        case "POST faults": {
          const pathSpec = typeof args.regex === "string" ? new RegExp(args.regex) : args.path;
          const id = control.fault({ ...(args as unknown as FaultSpec), path: pathSpec as FaultSpec["path"] });
          return json(201, { id });
        }
        case "GET faults":
          return json(200, { faults: control.pendingFaults() });
        case "DELETE faults":
          control.clearFaults();
          return json(200, {});
        case "GET log":
          return json(200, { entries: control.log() });
        case "DELETE log":
          control.clearLog();
          return json(200, {});
        case "POST reset":
          control.reset();
          return json(200, {});
        case "POST sessions":
          return json(201, { token: control.signIn(typeof args.email === "string" ? args.email : undefined) });
        case "DELETE sessions":
          control.expireSessions(typeof args.email === "string" ? args.email : undefined);
          return json(200, {});
        case "PUT capabilities":
          if (!Array.isArray(args.words)) throw new ControlError(400, "words must be a list");
          control.setCapabilities(args.words.map(String));
          return json(200, {});
        case "GET drafts":
          return json(200, { drafts: control.drafts() });
        case "GET drafts/:id": {
          const draft = control.draft(idFrom(parts[1]));
          return draft === null ? json(404, { error: "no such draft" }) : json(200, { document: draft });
        }
        case "POST drafts/:id/edit":
          return json(200, { document: control.editDraft(idFrom(parts[1]), args as RemoteEdit) });
        case "POST drafts/:id/trash":
          return json(200, { document: control.trashDraft(idFrom(parts[1])) });
        case "POST drafts/:id/comments":
          return json(201, { comment: control.addComment(idFrom(parts[1]), args as unknown as ReaderNote) });
        case "POST drafts/:id/purge":
          control.purgeDraft(idFrom(parts[1]));
          return json(200, {});
        case "GET handoff":
          return json(200, { handoff: control.latestHandoff() });
        default:
          return json(404, { error: `no control operation ${key}` });
      }
    } catch (error) {
      if (error instanceof ControlError) return json(error.status, { error: error.message });
      if (error instanceof FaultSpecError || error instanceof SyntaxError) return json(400, { error: error.message });
      throw error;
    }
  };
}
