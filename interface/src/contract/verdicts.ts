/// Verdicts of the review tools (ratings, checks, analyses), past runs and passage notes.

import { z } from "zod";
import { text } from "./fields";
import { ServerId, Timestamp } from "./scalars";

const line = () => z.int().min(1);

/// A score from 0 to 10; fractions allowed.
export const Score = z.number().min(0).max(10);
export type Score = z.infer<typeof Score>;

export const VerdictNote = z.object({
  note: z.string().min(1),
  excerpt: z.string().nullable(),
});
export type VerdictNote = z.infer<typeof VerdictNote>;

/// A list entry that may also come as a bare note text; both read as a `VerdictNote`.
const NoteEntry = z.union([
  z
    .string()
    .min(1)
    .transform((note): VerdictNote => ({ note, excerpt: null })),
  VerdictNote,
]);
const notes = (max: number) => z.array(NoteEntry).max(max);
const strings = (max: number) => z.array(text()).max(max);

export const PoemRating = z.object({
  overallScore: Score,
  scores: z.object({
    imagery: Score,
    rhythm: Score,
    originality: Score,
    emotion: Score,
    craft: Score,
  }),
  basics: notes(10).default([]),
  fixFirst: notes(10).optional(),
  whatsWorking: notes(10),
  suggestions: notes(10),
  premise: z
    .object({
      advances: z.enum(["yes", "partly", "no", "none"]),
      note: z.string(),
      excerpt: z.string().nullable(),
    })
    .optional(),
  oneLineVerdict: text(),
  encouragement: text(),
});
export type PoemRating = z.infer<typeof PoemRating>;

export const PoemCheck = z.object({
  overallVerdict: text(),
  grammarIssues: z.array(z.object({ line: line(), issue: text(), suggestion: text() })).max(20),
  spellingIssues: z.array(z.object({ word: text(), line: line(), suggestion: text() })).max(20),
  rhymeNotes: z
    .array(
      z.object({
        lineA: line(),
        lineB: line(),
        status: z.enum(["strong", "slant", "forced", "missing"]),
        note: text(),
      }),
    )
    .max(20),
  meterNotes: z.array(z.object({ line: line(), observation: text() })).max(20),
  weakLines: z.array(z.object({ line: line(), why: text(), direction: text().optional() })).max(20),
  strengths: strings(10),
  formNotes: z.string().nullable(),
});
export type PoemCheck = z.infer<typeof PoemCheck>;

const faq = () => z.array(z.object({ q: z.string(), a: z.string() })).min(3).max(8);

export const PoemAnalysis = z.object({
  summary: text(),
  themes: z.array(z.string()).min(1).max(8),
  lineByLine: z.array(z.object({ stanza: z.string(), gloss: z.string() })).min(1).max(20),
  tone: text(),
  symbols: z.array(z.object({ symbol: z.string(), meaning: z.string() })).max(8),
  context: text(),
  faq: faq(),
});
export type PoemAnalysis = z.infer<typeof PoemAnalysis>;

export const AimRead = z.union([
  z.object({
    aim: text(),
    verdict: z.enum(["lands", "partly", "not-yet"]),
    notes: z.array(text()).min(1).max(5),
  }),
  z.object({
    aim: text(),
    unavailable: z.literal(true),
  }),
]);
export type AimRead = z.infer<typeof AimRead>;

const sinceLastBase = {
  previousShortId: text(),
  previousOverall: Score,
  previousSameRater: z.boolean().optional(),
};

export const SinceLast = z.union([
  z.object({
    ...sinceLastBase,
    items: z
      .array(
        z.object({
          earlier: text(),
          status: z.enum(["addressed", "partly", "not-yet", "not-assessed"]),
          note: z.string(),
        }),
      )
      .max(20),
    disagreements: z
      .array(
        z.object({
          earlier: text(),
          now: text(),
          textChanged: z.boolean().nullable(),
          note: text(),
        }),
      )
      .max(10),
  }),
  z.object({
    ...sinceLastBase,
    unavailable: z.literal(true),
  }),
]);
export type SinceLast = z.infer<typeof SinceLast>;

export const ACROSS_CHAPTERS_MESSAGE = "acrossChapters must be one question";
const ACROSS_CHAPTERS_MAX = 300;

export const StoryRating = z.object({
  overallScore: Score,
  scores: z.object({
    prose: Score,
    character: Score,
    plot: Score,
    originality: Score,
    emotion: Score,
    dialogue: Score,
  }),
  fixFirst: strings(10).optional(),
  whatsWorking: z.array(z.string()).max(10),
  suggestions: z.array(z.string()).max(10),
  oneLineVerdict: text(),
  encouragement: text(),
  aimRead: AimRead.optional(),
  sinceLast: SinceLast.optional(),
  readAsChapter: z.boolean().optional(),
  acrossChapters: z
    .string()
    .refine((q) => q.length >= 1 && q.length <= ACROSS_CHAPTERS_MAX && q.endsWith("?"), {
      message: ACROSS_CHAPTERS_MESSAGE,
    })
    .optional(),
});
export type StoryRating = z.infer<typeof StoryRating>;

const excerptFix = () => z.array(z.object({ excerpt: text(), fix: text() })).max(25);
const excerptNote = () => z.array(z.object({ excerpt: text(), note: text() })).max(25);

export const StoryCheck = z.object({
  overallVerdict: text(),
  grammar: excerptFix(),
  weakSentences: excerptFix(),
  showVsTell: excerptFix(),
  dialogue: excerptFix(),
  pacing: excerptNote(),
  pov: excerptNote(),
  strengths: strings(10),
});
export type StoryCheck = z.infer<typeof StoryCheck>;

export const StoryAnalysis = z.object({
  summary: text(),
  themes: z.array(z.string()).min(1).max(8),
  characters: z.array(z.object({ name: z.string(), role: z.string(), note: z.string() })).max(12),
  plot: z.array(z.object({ section: z.string(), gloss: z.string() })).min(1).max(15),
  pov: text(),
  toneAndStyle: text(),
  devices: z.array(z.object({ device: z.string(), example: z.string(), effect: z.string() })).max(10),
  faq: faq(),
});
export type StoryAnalysis = z.infer<typeof StoryAnalysis>;

export const REVIEW_TOOL_KEYS = [
  "poem-rater",
  "poem-checker",
  "poem-analyzer",
  "story-rater",
  "story-checker",
  "story-analyzer",
] as const;
export const ReviewToolKey = z.enum(REVIEW_TOOL_KEYS);
export type ReviewToolKey = z.infer<typeof ReviewToolKey>;

/// The verdict record of each review tool.
export const REVIEW_VERDICT_RECORDS = Object.freeze({
  "poem-rater": PoemRating,
  "poem-checker": PoemCheck,
  "poem-analyzer": PoemAnalysis,
  "story-rater": StoryRating,
  "story-checker": StoryCheck,
  "story-analyzer": StoryAnalysis,
});

const verdictFields = {
  shortId: text(),
  versionNumber: z.int().min(1).nullable(),
  permalinkPath: text(),
};

const verdictOf = <K extends ReviewToolKey>(tool: K) =>
  z.object({ tool: z.literal(tool), verdict: REVIEW_VERDICT_RECORDS[tool], ...verdictFields });

const poemRaterVerdict = verdictOf("poem-rater");
const poemCheckerVerdict = verdictOf("poem-checker");
const poemAnalyzerVerdict = verdictOf("poem-analyzer");
const storyRaterVerdict = verdictOf("story-rater");
const storyCheckerVerdict = verdictOf("story-checker");
const storyAnalyzerVerdict = verdictOf("story-analyzer");

/// The verdict record of each review tool, as the tool route returns it in `result`.
export const VERDICT_RECORDS = Object.freeze({
  "poem-rater": poemRaterVerdict,
  "poem-checker": poemCheckerVerdict,
  "poem-analyzer": poemAnalyzerVerdict,
  "story-rater": storyRaterVerdict,
  "story-checker": storyCheckerVerdict,
  "story-analyzer": storyAnalyzerVerdict,
});

export const Verdict = z.discriminatedUnion("tool", [
  poemRaterVerdict,
  poemCheckerVerdict,
  poemAnalyzerVerdict,
  storyRaterVerdict,
  storyCheckerVerdict,
  storyAnalyzerVerdict,
]);
export type Verdict = z.infer<typeof Verdict>;

/// A past run's short identifier; the client refuses any other value before sending.
export const ShortId = z.string().regex(/^[A-Za-z0-9_-]{6,32}$/);
export type ShortId = z.infer<typeof ShortId>;

export const RunSummary = z.object({
  tool: z.enum([...REVIEW_TOOL_KEYS, "passage-feedback"]),
  shortId: z.string().nullable(),
  permalinkPath: z.string().nullable(),
  versionId: ServerId,
  versionNumber: z.int().min(1),
  createdAt: Timestamp,
  score: z.number().min(0).max(10).nullable(),
  issueCount: z.int().min(0).nullable(),
});
export type RunSummary = z.infer<typeof RunSummary>;

export const RunList = z.object({
  runs: z.array(RunSummary),
});
export type RunList = z.infer<typeof RunList>;

const runFields = { versionId: ServerId, createdAt: Timestamp };

export const RunDetail = z.discriminatedUnion("tool", [
  poemRaterVerdict.extend(runFields),
  poemCheckerVerdict.extend(runFields),
  poemAnalyzerVerdict.extend(runFields),
  storyRaterVerdict.extend(runFields),
  storyCheckerVerdict.extend(runFields),
  storyAnalyzerVerdict.extend(runFields),
]);
export type RunDetail = z.infer<typeof RunDetail>;

export const PassageFeedbackInput = z.strictObject({
  selectionText: z.string().min(20).max(5_000),
});
export type PassageFeedbackInput = z.infer<typeof PassageFeedbackInput>;

export const PassageFeedback = z.object({
  observations: strings(8),
  suggestions: strings(8),
  passageRole: text(),
  integrity: z.boolean(),
});
export type PassageFeedback = z.infer<typeof PassageFeedback>;

const noteText = (entry: string | VerdictNote): string => (typeof entry === "string" ? entry : entry.note);

/// The fix-first notes of a rating and the suggestions left to show after them. The service
/// repeats the fix-first notes at the head of the suggestions; only an exact repeat is skipped,
/// so nothing the service said is ever hidden.
export function splitFixFirst<N extends string | VerdictNote>(verdict: {
  fixFirst?: readonly N[] | undefined;
  suggestions: readonly N[];
}): { fixFirst: N[]; remaining: N[] } {
  const fixFirst = [...(verdict.fixFirst ?? [])];
  const suggestions = [...verdict.suggestions];
  const repeated =
    fixFirst.length > 0 &&
    fixFirst.every((note, i) => i < suggestions.length && noteText(suggestions[i] as N) === noteText(note));
  return { fixFirst, remaining: repeated ? suggestions.slice(fixFirst.length) : suggestions };
}

/// A rating of 0 means the service declined to rate the text.
export function isNotAPoemVerdict(verdict: { overallScore: number }): boolean {
  return verdict.overallScore === 0;
}
