/// Small arc records; each test names only the fields it cares about.

import type { ArcCitation, ArcEligibility, ArcOverview, ArcReport, FullArcReport, ScoredCitation } from "../../../contract";

export const eligibility = (over: Partial<ArcEligibility> = {}): ArcEligibility => ({
  eligible: true,
  pieces: 9,
  scoredPieces: 4,
  needed: { scored: 3, any: 5 },
  spanStart: "2026-02-01T10:00:00Z",
  spanEnd: "2026-03-01T10:00:00Z",
  ...over,
});

export const reportRow = (id: number, over: Partial<ArcReport> = {}): ArcReport => ({
  id,
  piecesCount: 6,
  resultsCount: 9,
  spanStart: "2026-02-01T10:00:00Z",
  spanEnd: "2026-03-01T10:00:00Z",
  createdAt: "2026-03-02T10:00:00Z",
  ...over,
});

export const overview = (ids: number[] = [], over: Partial<ArcEligibility> = {}): ArcOverview => ({
  eligibility: eligibility(over),
  reports: ids.map((id) => reportRow(id)),
});

export const citation = (over: Partial<ArcCitation> = {}): ArcCitation => ({
  date: "2026-02-03",
  title: "Heron",
  tool: "Poem rater",
  onFile: true,
  toolKey: "poem-rater",
  shortId: null,
  ...over,
});

export const scored = (score: number, over: Partial<ArcCitation> = {}): ScoredCitation => ({ ...citation(over), score });

export const fullReport = (id: number, analysis: Partial<FullArcReport["analysis"]> = {}): FullArcReport => ({
  ...reportRow(id),
  analysis: {
    headline: "Your images are getting quieter.",
    recurring: [],
    moved: [],
    dropped: [],
    conversations: "",
    next: "Try a longer poem.",
    ...analysis,
  },
});
