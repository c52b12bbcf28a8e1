/// Review verdicts read off the draft's own words. The stand-in cannot judge writing, but what a
/// verdict quotes and points at must be the writer's, as the service's are: a card that quotes
/// another poem, whatever was rated, tells the writer nothing. Everything quoted is a line (of a
/// poem) or a sentence (of a story) exactly as written; the scores and judgements are fixed.

import type { ReviewToolKey } from "./contract";
import { scanPoem } from "./scansion";

interface Line {
  /// 1-based, counting every line of the body, blank ones too, as the checkers number them.
  readonly number: number;
  readonly text: string;
}

const FAQ = [
  { q: "Who is speaking?", a: "Someone close to what they describe, and careful with it." },
  { q: "What changes by the end?", a: "The attention: it settles on one thing and stays." },
  { q: "Where should a reader slow down?", a: "At the line the piece turns on." },
];

/// The written lines, trimmed, with their numbers in the body.
function linesOf(body: string): Line[] {
  return body
    .replace(/\r\n/g, "\n")
    .split("\n")
    .map((text, i) => ({ number: i + 1, text: text.trim() }))
    .filter((l) => l.text !== "");
}

/// The sentences of a story's body, as written.
function sentencesOf(body: string): string[] {
  return body
    .split(/(?<=[.!?…])\s+|\n+/)
    .map((s) => s.trim())
    .filter((s) => s !== "");
}

function longest<T>(items: readonly T[], length: (item: T) => number): T {
  return items.reduce((best, item) => (length(item) > length(best) ? item : best));
}

function poemRating(lines: readonly Line[]) {
  const first = lines[0] as Line;
  const last = lines[lines.length - 1] as Line;
  const weakest = longest(lines, (l) => l.text.length);
  return {
    overallScore: 7.5,
    scores: { imagery: 8, rhythm: 7, originality: 7.5, emotion: 8, craft: 7 },
    basics: [],
    fixFirst: [{ note: "This is the longest line; see whether it carries a word it does not need.", excerpt: weakest.text }],
    whatsWorking: [{ note: "The opening sets the scene at once.", excerpt: first.text }],
    suggestions: [{ note: "Let the close land a beat later.", excerpt: last.text }, "Read it aloud and mark where you breathe."],
    oneLineVerdict: "A still, assured miniature.",
    encouragement: "Keep going: the next revision is the one that sharpens it.",
  };
}

function poemCheck(body: string, lines: readonly Line[]) {
  const scan = scanPoem(body, {});
  const ended = scan.lines.filter((l) => l.rhymeLetter !== null && l.endWord !== null);
  const rhymeNotes = ended.flatMap((line, i) => {
    const partner = ended.slice(i + 1).find((other) => other.rhymeLetter === line.rhymeLetter);
    if (partner === undefined) return [];
    return [{ lineA: line.index + 1, lineB: partner.index + 1, status: "strong" as const, note: `“${line.endWord}” and “${partner.endWord}” rhyme.` }];
  });
  const weakest = longest(lines, (l) => l.text.length);
  const meterNotes = scan.lines
    .filter((l) => l.syllables > 0)
    .slice(0, 3)
    .map((l) => ({ line: l.index + 1, observation: `${l.syllables} syllables${l.meterHint === null ? "" : `, ${l.meterHint}`}.` }));
  return {
    overallVerdict: rhymeNotes.length > 0 ? "Clean, with rhymes that hold." : "Clean; the lines go unrhymed.",
    grammarIssues: [],
    spellingIssues: [],
    rhymeNotes: rhymeNotes.slice(0, 20),
    meterNotes,
    weakLines: [{ line: weakest.number, why: "The longest line; it runs on past its image.", direction: "Try ending it a word sooner." }],
    strengths: ["Economy"],
    formNotes: null,
  };
}

function poemAnalysis(body: string, lines: readonly Line[]) {
  const stanzas = body
    .replace(/\r\n/g, "\n")
    .split(/\n\s*\n/)
    .map((s) => s.split("\n").map((l) => l.trim()).filter((l) => l !== ""))
    .filter((s) => s.length > 0);
  return {
    summary: `A poem that opens on “${(lines[0] as Line).text}” and closes on “${(lines[lines.length - 1] as Line).text}”.`,
    themes: ["attention"],
    lineByLine: stanzas.slice(0, 20).map((stanza, i) => ({ stanza: String(i + 1), gloss: `Begins “${stanza[0] as string}”.` })),
    tone: "Quiet",
    symbols: [],
    context: "A short lyric.",
    faq: FAQ,
  };
}

function storyRating() {
  return {
    overallScore: 6,
    scores: { prose: 6, character: 7, plot: 5, originality: 6, emotion: 6.5, dialogue: 5 },
    whatsWorking: ["The opening puts a person in a place at once."],
    suggestions: ["Let the middle breathe."],
    oneLineVerdict: "A promising draft.",
    encouragement: "Keep going: the next revision is the one that sharpens it.",
  };
}

function storyCheck(sentences: readonly string[]) {
  const slowest = longest(sentences, (s) => s.length);
  return {
    overallVerdict: "Solid sentences; one runs long.",
    grammar: [],
    weakSentences: [{ excerpt: slowest, fix: "Split it where it turns." }],
    showVsTell: [],
    dialogue: [],
    pacing: [{ excerpt: slowest, note: "The longest sentence; it slows the scene." }],
    pov: [],
    strengths: ["Setting"],
  };
}

function storyAnalysis(sentences: readonly string[]) {
  return {
    summary: `A story that opens: “${sentences[0] as string}”`,
    themes: ["change"],
    characters: [],
    plot: sentences.slice(0, 15).map((s, i) => ({ section: `Sentence ${i + 1}`, gloss: s })),
    pov: "Close third",
    toneAndStyle: "Plain and warm",
    devices: [],
    faq: FAQ,
  };
}

/// The verdict of a review tool on `body`, which the caller has checked is long enough for it
/// (so it holds at least one line and one sentence).
export function reviewVerdict(tool: ReviewToolKey, body: string): unknown {
  const lines = linesOf(body);
  switch (tool) {
    case "poem-rater":
      return poemRating(lines);
    case "poem-checker":
      return poemCheck(body, lines);
    case "poem-analyzer":
      return poemAnalysis(body, lines);
    case "story-rater":
      return storyRating();
    case "story-checker":
      return storyCheck(sentencesOf(body));
    case "story-analyzer":
      return storyAnalysis(sentencesOf(body));
  }
}
