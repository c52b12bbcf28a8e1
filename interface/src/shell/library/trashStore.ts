/// The Trash listing and the shell's one trash notice behind `TrashState`, apart from React.

import type { TrashListing } from "../../contract";
import { trashRows } from "../../screen-kit/trashRows";
import type { SentenceTone } from "./goneSentences";
import type { TrashClient } from "./ports";
import type { MovedTarget, TrashNotice, TrashOperations, TrashView } from "./trashState";

export const INITIAL_TRASH_VIEW: TrashView = { served: false, status: "idle", rows: [], count: null, notice: null };

function countOf(listing: TrashListing): number {
  return listing.drafts.length + listing.projects.length;
}

export class TrashStore implements TrashOperations {
  #view: TrashView;
  readonly #listeners = new Set<() => void>();
  #client: TrashClient;
  #online: boolean;
  #seq = 0;
  #noticeKey = 0;

  constructor(client: TrashClient, served: boolean, online: boolean) {
    this.#client = client;
    this.#online = online;
    this.#view = { ...INITIAL_TRASH_VIEW, served };
  }

  get view(): TrashView {
    return this.#view;
  }

  subscribe(listener: () => void): () => void {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  #set(patch: Partial<TrashView>): void {
    this.#view = { ...this.#view, ...patch };
    for (const listener of [...this.#listeners]) listener();
  }

  /// Takes a new desk client, capability state or online flag; the caller refreshes afterwards.
  configure(client: TrashClient, served: boolean, online: boolean): void {
    this.#client = client;
    this.#online = online;
    if (served !== this.#view.served) this.#set({ served });
  }

  async refresh(): Promise<void> {
    if (!this.#view.served || !this.#online) return;
    const seq = ++this.#seq;
    if (this.#view.status === "idle") this.#set({ status: "loading" });
    try {
      const listing = await this.#client.listTrash();
      if (seq !== this.#seq) return;
      this.#set({ status: "ready", rows: trashRows(listing), count: countOf(listing) });
    } catch {
      // A listing already shown stays; the views read `failed` only when there is none.
      if (seq !== this.#seq) return;
      if (this.#view.status !== "ready") this.#set({ status: "failed" });
    }
  }

  #show(notice: TrashNotice): void {
    this.#set({ notice });
  }

  showNotice(notice: { kind: "moved"; target: MovedTarget }): void {
    this.#show({ kind: "moved", target: notice.target, key: ++this.#noticeKey });
  }

  say(text: string, tone: SentenceTone, restoreBookId: number | null = null, takeFocus = true): void {
    this.#show({ kind: "said", text, tone, restoreBookId, takeFocus, key: ++this.#noticeKey });
  }

  clearNotice(key: number): void {
    if (this.#view.notice?.key === key) this.#set({ notice: null });
  }

  clearMovedFor(target: { type: "draft" | "book"; id: number }): void {
    const notice = this.#view.notice;
    if (notice?.kind === "moved" && notice.target.type === target.type && notice.target.id === target.id) {
      this.#set({ notice: null });
    }
  }
}
