/// The writer's arc: a report on how the writer's work has moved over time.

import { z } from "zod";
import { count, text } from "./fields";
import { Timestamp } from "./scalars";

export const ArcEligibility = z.object({
  eligible: z.boolean(),
  pieces: count(),
  scoredPieces: count(),
  needed: z.object({
    scored: z.int().min(1),
    any: z.int().min(1),
  }),
  spanStart: Timestamp.nullable(),
  spanEnd: Timestamp.nullable(),
});
export type ArcEligibility = z.infer<typeof ArcEligibility>;

export const ArcCitation = z.object({
  date: text(),
  title: z.string(),
  tool: text(),
  onFile: z.boolean(),
  toolKey: z.string().nullable(),
  shortId: z.string().nullable(),
});
export type ArcCitation = z.infer<typeof ArcCitation>;

export const ScoredCitation = ArcCitation.extend({
  score: z.number(),
});
export type ScoredCitation = z.infer<typeof ScoredCitation>;

export const ArcAnalysis = z.object({
  headline: text(),
  recurring: z.array(
    z.object({
      note: text(),
      evidence: z.array(z.string()),
      cited: z.array(ArcCitation),
    }),
  ),
  moved: z.array(
    z.object({
      dimension: text(),
      from: ScoredCitation,
      to: ScoredCitation,
      reading: text(),
    }),
  ),
  dropped: z.array(
    z.object({
      note: text(),
      lastSeen: ArcCitation,
    }),
  ),
  conversations: z.string(),
  next: text(),
  movedLeftOut: z.int().min(1).optional(),
});
export type ArcAnalysis = z.infer<typeof ArcAnalysis>;

/// A report as the overview lists it, without its analysis.
export const ArcReport = z.object({
  id: z.int().min(1),
  piecesCount: count(),
  resultsCount: count(),
  spanStart: Timestamp,
  spanEnd: Timestamp,
  createdAt: Timestamp,
});
export type ArcReport = z.infer<typeof ArcReport>;

/// A whole report: the analysis is required.
export const FullArcReport = ArcReport.extend({
  analysis: ArcAnalysis,
});
export type FullArcReport = z.infer<typeof FullArcReport>;

export const ArcOverview = z.object({
  eligibility: ArcEligibility,
  reports: z.array(ArcReport),
});
export type ArcOverview = z.infer<typeof ArcOverview>;

export const ArcRequest = z.strictObject({});
export type ArcRequest = z.infer<typeof ArcRequest>;

export const ArcRequestReply = z.object({
  report: FullArcReport,
});
export type ArcRequestReply = z.infer<typeof ArcRequestReply>;

export const ArcReportReply = z.object({
  report: FullArcReport,
});
export type ArcReportReply = z.infer<typeof ArcReportReply>;
