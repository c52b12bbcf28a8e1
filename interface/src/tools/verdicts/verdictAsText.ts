/// The plain text the verdict card's Copy button writes. Pure.

import {
  isNotAPoemVerdict,
  splitFixFirst,
  type PoemAnalysis,
  type PoemCheck,
  type PoemRating,
  type StoryAnalysis,
  type StoryCheck,
  type StoryRating,
  type Verdict,
  type VerdictNote,
} from "../../contract";
import { poemCheckIndex, RHYME_STATUS_WORDS, storyCheckIndex } from "./checkIndex";
import {
  AIM_FOOTNOTE,
  AIM_UNAVAILABLE,
  AIM_VERDICT_WORDS,
  NO_FIX_FIRST,
  POEM_SCORE_AXES,
  PREMISE_WORDS,
  READ_AS_CHAPTER,
  STORY_SCORE_AXES,
  storyNoFixFirstLine,
  storyQuestion,
} from "./raterParts";
import { DECLINED, scoreText } from "./verdictWords";

class Lines {
  readonly lines: string[] = [];

  add(...lines: string[]): void {
    this.lines.push(...lines);
  }

  /// An empty line, then the title and the body lines.
  block(title: string, ...body: string[]): void {
    this.lines.push("", title, ...body);
  }

  /// Only when it has items: an empty line, the title and one "- item" line per item.
  list(title: string, items: readonly string[]): void {
    if (items.length > 0) this.block(title, ...items.map((item) => `- ${item}`));
  }

  toString(): string {
    return this.lines.join("\n");
  }
}

const noteText = (entry: string | VerdictNote): string => (typeof entry === "string" ? entry : entry.note);

function ratingHead(out: Lines, verdict: PoemRating | StoryRating): void {
  out.add(isNotAPoemVerdict(verdict) ? `Overall score: ${DECLINED}` : `Overall score: ${scoreText(verdict.overallScore)}/10`);
  out.add(`"${verdict.oneLineVerdict}"`);
}

function fixFirstBlock(out: Lines, fixFirst: readonly (string | VerdictNote)[]): void {
  if (fixFirst.length > 0) out.block("Fix first", ...fixFirst.map((note, i) => `${i + 1}. ${noteText(note)}`));
}

function subScores(out: Lines, axes: readonly (readonly [string, string])[], scores: Record<string, number>): void {
  out.block("Sub-scores", ...axes.map(([key]) => `- ${key}: ${scoreText(scores[key] ?? 0)} / 10`));
}

function poemRating(out: Lines, verdict: PoemRating): void {
  const { fixFirst, remaining } = splitFixFirst(verdict);
  ratingHead(out, verdict);
  fixFirstBlock(out, fixFirst);
  subScores(out, POEM_SCORE_AXES, verdict.scores);
  out.list("What's working", verdict.whatsWorking.map(noteText));
  out.list("Suggestions", remaining.map(noteText));
  out.list("Basics first", verdict.basics.map(noteText));
  if (verdict.premise && verdict.premise.advances !== "none") {
    out.block("Its premise", `${PREMISE_WORDS[verdict.premise.advances]} — ${verdict.premise.note}`);
  }
  out.block("Closing", verdict.encouragement);
}

function storyRating(out: Lines, verdict: StoryRating): void {
  const { fixFirst, remaining } = splitFixFirst(verdict);
  ratingHead(out, verdict);
  if (verdict.readAsChapter === true) out.add(READ_AS_CHAPTER);
  fixFirstBlock(out, fixFirst);
  if (storyNoFixFirstLine(verdict)) out.block("Fix first", NO_FIX_FIRST);
  const question = storyQuestion(verdict);
  if (question !== null) out.block("A question to weigh", question);
  subScores(out, STORY_SCORE_AXES, verdict.scores);
  const aim = verdict.aimRead;
  if (aim) {
    out.block("Against your aim", `You said it's trying to: ${aim.aim}`);
    if ("unavailable" in aim) out.add(AIM_UNAVAILABLE);
    else out.add(AIM_VERDICT_WORDS[aim.verdict], ...aim.notes.map((note) => `- ${note}`));
    out.add(AIM_FOOTNOTE);
  }
  out.list("What's working", verdict.whatsWorking);
  out.list("Suggestions", remaining);
  out.block("Closing", verdict.encouragement);
}

function poemCheck(out: Lines, check: PoemCheck): void {
  const index = poemCheckIndex(check);
  out.add("Overall verdict", check.overallVerdict);
  out.add("", index.counts.join(" · "), ...index.empties);
  out.list("Grammar issues", check.grammarIssues.map((i) => `Line ${i.line}: ${i.issue} — ${i.suggestion}`));
  out.list("Spelling", check.spellingIssues.map((i) => `Line ${i.line}: ${i.word} — ${i.suggestion}`));
  out.list("Rhyme notes", check.rhymeNotes.map((i) => `Lines ${i.lineA} ↔ ${i.lineB} (${i.status}): ${i.note}`));
  out.list("Meter notes", check.meterNotes.map((i) => `Line ${i.line}: ${i.observation}`));
  out.list("Weak lines", check.weakLines.map((i) => `Line ${i.line}: ${i.why}${i.direction ? ` — ${i.direction}` : ""}`));
  out.list("What's working", check.strengths);
  if (check.formNotes !== null && check.formNotes.trim() !== "") out.block("Form notes", check.formNotes);
}

const quoted = (excerpt: string) => `“${excerpt}”`;

function storyCheck(out: Lines, check: StoryCheck): void {
  out.add("Overall verdict", check.overallVerdict, "", storyCheckIndex(check));
  out.list("Grammar & spelling", check.grammar.map((i) => `${quoted(i.excerpt)} — ${i.fix}`));
  out.list("Weak sentences", check.weakSentences.map((i) => `${quoted(i.excerpt)} — Try: ${i.fix}`));
  out.list("Show-don't-tell", check.showVsTell.map((i) => `${quoted(i.excerpt)} — ${i.fix}`));
  out.list("Pacing & flow", check.pacing.map((i) => `${quoted(i.excerpt)} — ${i.note}`));
  out.list("POV & tense", check.pov.map((i) => `${quoted(i.excerpt)} — ${i.note}`));
  out.list("Dialogue", check.dialogue.map((i) => `${quoted(i.excerpt)} — ${i.fix}`));
  out.list("What's working", check.strengths);
}

const faqLines = (faq: readonly { q: string; a: string }[]) => faq.map(({ q, a }) => `${q} ${a}`);

function poemAnalysis(out: Lines, analysis: PoemAnalysis): void {
  out.add("Quick summary", analysis.summary);
  out.list("Themes", analysis.themes);
  out.block("Tone & mood", analysis.tone);
  out.list("Line by line", analysis.lineByLine.map((stanza, i) => `§${i + 1}: ${stanza.gloss}`));
  out.list("Symbols & metaphors", analysis.symbols.map((s) => `${s.symbol}: ${s.meaning}`));
  out.block("Historical context", analysis.context);
  out.list("FAQ", faqLines(analysis.faq));
}

function storyAnalysis(out: Lines, analysis: StoryAnalysis): void {
  out.add("Quick summary", analysis.summary);
  out.list("Themes", analysis.themes);
  out.block("Point of view & voice", analysis.pov);
  out.block("Tone & style", analysis.toneAndStyle);
  out.list("Characters", analysis.characters.map((c) => `${c.name} (${c.role}): ${c.note}`));
  out.list("Plot & structure", analysis.plot.map((p) => `${p.section}: ${p.gloss}`));
  out.list("Literary devices", analysis.devices.map((d) => `${d.device}: ${d.effect}`));
  out.list("FAQ", faqLines(analysis.faq));
}

/// The verdict as plain text, lines joined with line feeds.
export function verdictAsText(verdict: Verdict): string {
  const out = new Lines();
  switch (verdict.tool) {
    case "poem-rater":
      poemRating(out, verdict.verdict);
      break;
    case "story-rater":
      storyRating(out, verdict.verdict);
      break;
    case "poem-checker":
      poemCheck(out, verdict.verdict);
      break;
    case "story-checker":
      storyCheck(out, verdict.verdict);
      break;
    case "poem-analyzer":
      poemAnalysis(out, verdict.verdict);
      break;
    case "story-analyzer":
      storyAnalysis(out, verdict.verdict);
      break;
  }
  return out.toString();
}
