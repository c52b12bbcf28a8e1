/// The seeded libraries the library benches open: the same drafts on every run, written both
/// into the stand-in and into the library file of a journey's desktop.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { textToDoc, type DocJson } from "../../dev/desk-service/src/contract";
import type { DeskService } from "../../dev/desk-service/src/service";
import { createDraft } from "../../dev/desk-service/src/state";
import type { Desktop } from "../../e2e/harness/desktop";
import { seededRandom } from "../../interface/src/testing/seededRandom";

const WORDS = (
  "harbour lamp gull mooring rope tide ferry quay evening salt window kettle letter winter orchard " +
  "river stone lantern morning shadow bread garden thread candle sparrow meadow bell ladder field " +
  "comes goes waits folds learns keeps carries remembers turns leans listens settles the a of and " +
  "into under over against beside slowly again still every nobody somewhere"
).split(" ");

function sentence(random: () => number, words: number): string {
  const picked = Array.from({ length: words }, () => WORDS[Math.floor(random() * WORDS.length)]!);
  picked[0] = picked[0]!.charAt(0).toUpperCase() + picked[0]!.slice(1);
  return picked.join(" ");
}

/// A poem of 20 to 60 lines, or every fourth draft a story of 10 to 30 paragraphs.
function draftText(random: () => number, i: number): { kind: "poem" | "story"; text: string } {
  if (i % 4 === 3) {
    const paragraphs = 10 + Math.floor(random() * 21);
    return { kind: "story", text: Array.from({ length: paragraphs }, () => `${sentence(random, 20)}. ${sentence(random, 24)}.`).join("\n") };
  }
  const lines = 20 + Math.floor(random() * 41);
  return { kind: "poem", text: Array.from({ length: lines }, () => sentence(random, 5 + Math.floor(random() * 4))).join("\n") };
}

/// The draft every library holds and the writer reopens: a long story.
function largestText(): string {
  const random = seededRandom(7);
  return Array.from({ length: 160 }, () => `${sentence(random, 18)}. ${sentence(random, 22)}.`).join("\n");
}

/// The draft the writer reopens when it is a poem: 180 lines of five to seven words, as long as
/// the syllable gutter reads whole (fewer than 200 lines and 10,000 characters) with room left
/// for the words a bench types into it.
function longPoemText(): string {
  const random = seededRandom(11);
  return Array.from({ length: 180 }, () => sentence(random, 5 + Math.floor(random() * 3))).join("\n");
}

/// What the draft the writer reopens is: the long story, or the long poem.
export type ReopenedDraft = "story" | "poem";

export interface Library {
  owner: unknown;
  /// The draft the writer reopens (the largest one unless it is the poem).
  largest: string;
  other: string;
  bytes: number;
}

/// The desktop's application data directory, where the library file and the preferences live.
export const dataDir = (desktop: Desktop) => join(desktop.env.XDG_DATA_HOME!, "com.lumeno.desktop");

/// Names the draft the next start reopens.
export function writePrefs(desktop: Desktop, lastOpenLocalId: string | null): void {
  writeFileSync(join(dataDir(desktop), "lumeno-prefs.json"), JSON.stringify({ prefs: { lastOpenLocalId } }), { mode: 0o600 });
}

/// One seeded draft of a library of `size`: the same on every run.
export interface SeededDraft {
  localId: string;
  kind: "poem" | "story";
  title: string;
  contentJson: DocJson;
  text: string;
  at: number;
}

/// The `size` drafts of a seeded library in order, the largest (a long story) or the long poem
/// last.
export function seededDrafts(size: number, reopened: ReopenedDraft = "story"): SeededDraft[] {
  const random = seededRandom(size);
  const base = Date.UTC(2026, 0, 1);
  const drafts: SeededDraft[] = [];
  for (let i = 0; i < size; i++) {
    const largest = i === size - 1;
    const { kind, text } = !largest
      ? draftText(random, i)
      : reopened === "poem"
        ? { kind: "poem" as const, text: longPoemText() }
        : { kind: "story" as const, text: largestText() };
    const localId = `bench-${String(size)}-${String(i).padStart(5, "0")}-${Math.floor(random() * 1e9).toString(16)}`;
    const title = !largest ? `Draft ${i}` : reopened === "poem" ? "The long poem" : "The largest draft";
    drafts.push({ localId, kind, title, contentJson: textToDoc(text, kind), text, at: base + i * 60_000 });
  }
  return drafts;
}

/// Fills the stand-in and the library file with the same `size` drafts (the largest one, or the
/// long poem, edited last, so it sorts first), and names it as the last open draft.
export function writeLibrary(desk: DeskService, desktop: Desktop, fileName: string, owner: unknown, size: number, reopened: ReopenedDraft = "story"): Library {
  desk.control.reset();
  const state = desk.control.state;
  for (const draft of [...state.drafts.values()]) state.drafts.delete(draft.id);
  const documents: Record<string, unknown> = {};
  const ids: string[] = [];
  for (const { localId, kind, title, contentJson, at } of seededDrafts(size, reopened)) {
    const iso = new Date(at).toISOString();
    const draft = createDraft(state, { ownerId: "demo-writer", kind, title, contentJson, projectId: null, clientId: localId, at });
    documents[localId] = {
      id: draft.id, localId, kind, title: draft.title, contentJson, body: draft.body, serverRev: draft.rev,
      dirty: false, syncState: "synced", conflict: null, projectId: null, formSlug: null, archivedAt: null,
      deletedAt: null, filingUpdatedAt: iso, adoptedRev: draft.rev, editedAt: iso, updatedAt: iso, lastError: null,
    };
    ids.push(localId);
  }
  const text = JSON.stringify({ owner, documents });
  writeFileSync(join(dataDir(desktop), fileName), text, { mode: 0o600 });
  writePrefs(desktop, ids[ids.length - 1]!);
  return { owner, largest: ids[ids.length - 1]!, other: ids[0]!, bytes: Buffer.byteLength(text) };
}
