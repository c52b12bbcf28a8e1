/// Small verdicts of each tool for the card and copy tests, read through the contract's record
/// so notes come out in their checked form.

import { Verdict, type PoemAnalysis, type PoemCheck, type PoemRating, type StoryAnalysis, type StoryCheck, type StoryRating } from "../../../contract";

const fields = { shortId: "rv8Kq2", versionNumber: 3, permalinkPath: "/r/rv8Kq2" };

export const poemRating = (over: Partial<PoemRating> = {}) =>
  Verdict.parse({
    tool: "poem-rater",
    verdict: {
      overallScore: 7.5,
      scores: { imagery: 8, rhythm: 7, originality: 7.5, emotion: 8, craft: 7 },
      whatsWorking: [{ note: "The heron image holds.", excerpt: "the heron keeps" }],
      suggestions: ["Tighten line two.", "Vary the close."],
      oneLineVerdict: "A quiet poem that earns its stillness.",
      encouragement: "Keep going.",
      ...over,
    },
    ...fields,
  });

export const storyRating = (over: Partial<StoryRating> = {}) =>
  Verdict.parse({
    tool: "story-rater",
    verdict: {
      overallScore: 6,
      scores: { prose: 6, character: 7, plot: 5, originality: 6, emotion: 6.5, dialogue: 5 },
      whatsWorking: ["A vivid opening."],
      suggestions: ["Cut the second flashback."],
      oneLineVerdict: "Promising, uneven.",
      encouragement: "The bones are good.",
      ...over,
    },
    ...fields,
  });

export const poemCheck = (over: Partial<PoemCheck> = {}) =>
  Verdict.parse({
    tool: "poem-checker",
    verdict: {
      overallVerdict: "Clean, with one soft rhyme.",
      grammarIssues: [{ line: 2, issue: "Comma splice.", suggestion: "Use a semicolon." }],
      spellingIssues: [],
      rhymeNotes: [{ lineA: 1, lineB: 3, status: "slant", note: "River / shiver leans." }],
      meterNotes: [],
      weakLines: [{ line: 4, why: "It explains the image.", direction: "Let the heron act." }],
      strengths: [],
      formNotes: null,
      ...over,
    },
    ...fields,
  });

export const storyCheck = (over: Partial<StoryCheck> = {}) =>
  Verdict.parse({
    tool: "story-checker",
    verdict: {
      overallVerdict: "Solid sentences, slow middle.",
      grammar: [{ excerpt: "he lay down", fix: "he lay down." }],
      weakSentences: [{ excerpt: "It was very sad.", fix: "Show her hands." }],
      showVsTell: [],
      dialogue: [],
      pacing: [{ excerpt: "The next morning", note: "Skip ahead." }],
      pov: [],
      strengths: ["Clear stakes."],
      ...over,
    },
    ...fields,
  });

const faq = [
  { q: "Who speaks?", a: "The river." },
  { q: "Where?", a: "A weir." },
  { q: "When?", a: "Dawn." },
];

export const poemAnalysis = (over: Partial<PoemAnalysis> = {}) =>
  Verdict.parse({
    tool: "poem-analyzer",
    verdict: {
      summary: "Two creatures keeping their own counsel.",
      themes: ["solitude", "patience"],
      lineByLine: [
        { stanza: "River, heron.", gloss: "They mirror each other." },
        { stanza: "The weir.", gloss: "A pause." },
      ],
      tone: "Hushed.",
      symbols: [{ symbol: "heron", meaning: "patience" }],
      context: "Pastoral tradition.",
      faq,
      ...over,
    },
    ...fields,
  });

export const storyAnalysis = (over: Partial<StoryAnalysis> = {}) =>
  Verdict.parse({
    tool: "story-analyzer",
    verdict: {
      summary: "A daughter leaves the farm.",
      themes: ["departure"],
      characters: [{ name: "Ada", role: "protagonist", note: "Restless." }],
      plot: [{ section: "Opening", gloss: "The letter." }],
      pov: "Close third.",
      toneAndStyle: "Plain, warm.",
      devices: [{ device: "Foreshadowing", example: "the empty chair", effect: "Prepares the loss." }],
      faq,
      ...over,
    },
    ...fields,
  });
