/// The writer's arc as the stand-in reads it: nothing but what it can count in the writer's own
/// pieces and scored runs, and every sentence says which count it rests on. Reads the drafts it
/// is given; changes nothing.

import type { ArcAnalysis } from "./contract";
import { calendarDay, type DraftRecord, type RunRecord } from "./state";

/// Words shorter than this are mostly grammar, not imagery.
const MIN_THEME_LETTERS = 5;
const THEMES_SHOWN = 3;

interface Scored {
  readonly draft: DraftRecord;
  readonly run: RunRecord & { score: number };
}

function toolLabel(key: string): string {
  const words = key.replace(/-/g, " ");
  return words.charAt(0).toUpperCase() + words.slice(1);
}

function citation(s: Scored) {
  return {
    date: calendarDay(s.run.createdAt),
    title: s.draft.title || "Untitled draft",
    tool: toolLabel(s.run.tool),
    onFile: true,
    toolKey: s.run.tool,
    shortId: s.run.shortId,
    score: s.run.score,
  };
}

function points(n: number): string {
  const rounded = Math.round(n * 10) / 10;
  return `${rounded} ${rounded === 1 ? "point" : "points"}`;
}

/// Words of five letters or more that stand in at least two pieces, most widely shared first.
function sharedWords(drafts: readonly DraftRecord[]): { word: string; titles: string[] }[] {
  const byWord = new Map<string, Set<DraftRecord>>();
  for (const draft of drafts) {
    const words = new Set((draft.body.toLowerCase().match(/\p{L}+/gu) ?? []).filter((w) => w.length >= MIN_THEME_LETTERS));
    for (const word of words) byWord.set(word, (byWord.get(word) ?? new Set()).add(draft));
  }
  return [...byWord]
    .filter(([, pieces]) => pieces.size >= 2)
    .sort(([a, x], [b, y]) => y.size - x.size || a.localeCompare(b))
    .slice(0, THEMES_SHOWN)
    .map(([word, pieces]) => ({ word, titles: [...pieces].map((d) => d.title || "Untitled draft") }));
}

/// Reads the pieces; `null` when fewer than two scored runs exist (the arc is then not offered).
export function readArc(drafts: readonly DraftRecord[]): ArcAnalysis | null {
  const scored: Scored[] = drafts
    .flatMap((draft) => draft.runs.filter((r): r is Scored["run"] => r.score !== null).map((run) => ({ draft, run })))
    .sort((a, b) => a.run.createdAt - b.run.createdAt);
  const first = scored[0];
  const last = scored[scored.length - 1];
  if (first === undefined || last === undefined || scored.length < 2) return null;

  const change = last.run.score - first.run.score;
  const trend = change > 0 ? `rose by ${points(change)}` : change < 0 ? `fell by ${points(-change)}` : "held steady";
  const headline =
    `Across ${scored.length} scored results on ${new Set(scored.map((s) => s.draft)).size} pieces, your score ${trend}: ` +
    `${first.run.score} on “${citation(first).title}” (${citation(first).date}), ${last.run.score} on “${citation(last).title}” (${citation(last).date}).`;

  const latestByDraft = new Map<DraftRecord, Scored>();
  for (const s of scored) latestByDraft.set(s.draft, s);
  const weakest = [...latestByDraft.values()].sort((a, b) => a.run.score - b.run.score)[0] as Scored;

  return {
    headline,
    recurring: sharedWords(drafts).map(({ word, titles }) => ({
      note: `“${word}” appears in ${titles.length} pieces.`,
      evidence: titles,
      cited: [...latestByDraft.values()].filter((s) => titles.includes(citation(s).title)).map(citation),
    })),
    moved: [
      {
        dimension: "overall score",
        from: citation(first),
        to: citation(last),
        reading: change === 0 ? "The same score at both ends." : `${change > 0 ? "Up" : "Down"} ${points(Math.abs(change))} from the first scored result to the latest.`,
      },
    ],
    dropped: [],
    conversations: "",
    next: `“${citation(weakest).title}” has the lowest latest score (${weakest.run.score}); revise it and score it again.`,
  };
}
