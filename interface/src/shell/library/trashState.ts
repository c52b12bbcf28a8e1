/// The value of the trash provider, its notices, and what it is outside a provider.

import { createContext } from "react";
import type { TrashRow, TrashWord } from "../../screen-kit/trashRows";
import type { SentenceTone } from "./goneSentences";

export type TrashStatus = "idle" | "loading" | "ready" | "failed";

export type MovedTarget =
  | { type: "draft"; id: number; wasInBook: boolean; word: TrashWord }
  | { type: "book"; id: number };

/// The one notice the shell shows about Trash; a newer one replaces it. Keys count from 1 per
/// provider, so a view can clear the notice it showed without clearing a newer one.
export type TrashNotice =
  | { kind: "moved"; target: MovedTarget; key: number }
  | { kind: "said"; text: string; tone: SentenceTone; restoreBookId: number | null; takeFocus: boolean; key: number };

export interface TrashView {
  /// The account's `trash` capability is `available`.
  served: boolean;
  status: TrashStatus;
  rows: readonly TrashRow[];
  /// Drafts plus books in the latest listing; null before the first.
  count: number | null;
  notice: TrashNotice | null;
}

export interface TrashOperations {
  refresh(): Promise<void>;
  showNotice(notice: { kind: "moved"; target: MovedTarget }): void;
  say(text: string, tone: SentenceTone, restoreBookId?: number | null, takeFocus?: boolean): void;
  clearNotice(key: number): void;
  clearMovedFor(target: { type: "draft" | "book"; id: number }): void;
}

export type TrashState = TrashView & TrashOperations;

export const TRASH_OUTSIDE_PROVIDER: TrashState = {
  served: false,
  status: "idle",
  rows: [],
  count: null,
  notice: null,
  refresh: async () => undefined,
  showNotice: () => undefined,
  say: () => undefined,
  clearNotice: () => undefined,
  clearMovedFor: () => undefined,
};

export const TrashContext = createContext<TrashState>(TRASH_OUTSIDE_PROVIDER);
