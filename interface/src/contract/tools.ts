/// The writing tools: their keys, catalogue, text bounds, inputs, results and the run records.

import { z } from "zod";
import type { CapabilityWord } from "./account";
import { AnalyzeInput, CraftAnalysis } from "./craft";
import { ServerDocument } from "./drafts";
import { ClientRequestId, type DocumentKind, Rev, ServerId, Timestamp } from "./scalars";
import { TextReportInput, TextReportResult } from "./textReports";
import { PassageFeedback, PassageFeedbackInput, REVIEW_TOOL_KEYS, type ReviewToolKey, VERDICT_RECORDS } from "./verdicts";

export const TOOL_KEYS = [
  "passage-feedback",
  "report",
  ...REVIEW_TOOL_KEYS,
  "read-aloud",
  "analyze",
  "arc",
] as const;
export const ToolKey = z.enum(TOOL_KEYS);
export type ToolKey = z.infer<typeof ToolKey>;

/// The tool keys the tool route serves. The writer's arc has its own call and is refused here,
/// so an arc can never be started (and charged) through a route that does not expect it.
export const RoutedToolKey = ToolKey.exclude(["arc"]);
export type RoutedToolKey = z.infer<typeof RoutedToolKey>;

export interface ToolCatalogueEntry {
  readonly kinds: readonly DocumentKind[];
  readonly capability: CapabilityWord;
}

const BOTH: readonly DocumentKind[] = Object.freeze(["poem", "story"]);
const POEM: readonly DocumentKind[] = Object.freeze(["poem"]);
const STORY: readonly DocumentKind[] = Object.freeze(["story"]);

/// Each tool's kinds and the capability word that opens it.
export const ToolCatalogue: Readonly<Record<ToolKey, ToolCatalogueEntry>> = Object.freeze({
  "passage-feedback": { kinds: BOTH, capability: "passage_feedback" },
  report: { kinds: BOTH, capability: "reports" },
  "poem-rater": { kinds: POEM, capability: "submit_review" },
  "poem-checker": { kinds: POEM, capability: "submit_review" },
  "poem-analyzer": { kinds: POEM, capability: "submit_review" },
  "story-rater": { kinds: STORY, capability: "submit_review" },
  "story-checker": { kinds: STORY, capability: "submit_review" },
  "story-analyzer": { kinds: STORY, capability: "submit_review" },
  "read-aloud": { kinds: BOTH, capability: "read_aloud" },
  analyze: { kinds: POEM, capability: "craft" },
  arc: { kinds: BOTH, capability: "arc" },
});

export interface ToolAvailability {
  readonly status: "available" | "unsupported_kind";
  readonly capability: CapabilityWord;
}

/// Whether a tool serves drafts of this kind, with the capability word that opens it.
export function toolAvailability(tool: ToolKey, kind: DocumentKind): ToolAvailability {
  const entry = ToolCatalogue[tool];
  return { status: entry.kinds.includes(kind) ? "available" : "unsupported_kind", capability: entry.capability };
}

export interface LengthBounds {
  readonly min: number;
  readonly max: number;
}

/// The length a review's text must have, as `reviewTextLength` measures it.
export const REVIEW_TEXT_BOUNDS: Readonly<Record<ReviewToolKey, LengthBounds>> = Object.freeze({
  "poem-rater": { min: 20, max: 15_000 },
  "poem-checker": { min: 20, max: 10_000 },
  "poem-analyzer": { min: 20, max: 10_000 },
  "story-rater": { min: 100, max: 60_000 },
  "story-checker": { min: 100, max: 60_000 },
  "story-analyzer": { min: 100, max: 30_000 },
});

/// The length of a review's text with each CR LF pair counted once, so the same words measure
/// the same whichever line ends they were pasted with.
export function reviewTextLength(text: string): number {
  let pairs = 0;
  for (let i = text.indexOf("\r\n"); i !== -1; i = text.indexOf("\r\n", i + 2)) pairs += 1;
  return text.length - pairs;
}

/// True when the text's length lies within the tool's bounds.
export function isWithinReviewBounds(tool: ReviewToolKey, text: string): boolean {
  const { min, max } = REVIEW_TEXT_BOUNDS[tool];
  const length = reviewTextLength(text);
  return length >= min && length <= max;
}

/// The kind of draft a review tool reads.
export function reviewKindOf(tool: ReviewToolKey): DocumentKind {
  return tool.startsWith("story-") ? "story" : "poem";
}

/// The `input` of a review run.
export const ReviewInput = z.strictObject({
  premise: z.string().trim().max(500).optional(),
  confirmNotPoem: z.boolean().optional(),
});
export type ReviewInput = z.infer<typeof ReviewInput>;

/// Read-aloud serves drafts whose plain text is at most this long.
export const READ_ALOUD_MAX_CHARS = 5_000;

/// The `input` of a read-aloud run: nothing.
export const ReadAloudInput = z.strictObject({});
export type ReadAloudInput = z.infer<typeof ReadAloudInput>;

export const AudioRun = z.object({
  durationSec: z.number().min(0),
  bodyHash: z.string().min(1),
});
export type AudioRun = z.infer<typeof AudioRun>;

export const AudioPlayback = z.object({
  url: z.url(),
  expiresInSeconds: z.int().min(1),
  durationSec: z.number().min(0),
  bodyHash: z.string().min(1),
  renderedAt: Timestamp,
});
export type AudioPlayback = z.infer<typeof AudioPlayback>;

/// The input record of each tool the route serves.
export const TOOL_INPUT_RECORDS: Readonly<Record<RoutedToolKey, z.ZodType>> = Object.freeze({
  "passage-feedback": PassageFeedbackInput,
  report: TextReportInput,
  "poem-rater": ReviewInput,
  "poem-checker": ReviewInput,
  "poem-analyzer": ReviewInput,
  "story-rater": ReviewInput,
  "story-checker": ReviewInput,
  "story-analyzer": ReviewInput,
  "read-aloud": ReadAloudInput,
  analyze: AnalyzeInput,
});

/// The result record of each tool the route serves (a review's result is its `Verdict`).
export const TOOL_RESULT_RECORDS = Object.freeze({
  "passage-feedback": PassageFeedback,
  report: TextReportResult,
  ...VERDICT_RECORDS,
  "read-aloud": AudioRun,
  analyze: CraftAnalysis,
}) satisfies Readonly<Record<RoutedToolKey, z.ZodType>>;

export const ToolRunRequest = z.strictObject({
  runId: ClientRequestId,
  baseRev: Rev,
  input: z.record(z.string(), z.unknown()).default({}),
});
export type ToolRunRequest = z.infer<typeof ToolRunRequest>;

/// A run request whose `input` is also checked against the tool's own input record and comes
/// out in that record's form (a review's premise trimmed). The arc and unknown keys are
/// refused, as they never go through the tool route.
export function toolRunRequestFor(tool: string) {
  return ToolRunRequest.transform((request, ctx): ToolRunRequest => {
    const routed = RoutedToolKey.safeParse(tool);
    if (!routed.success) {
      ctx.addIssue({ code: "custom", message: `not a tool of the tool route: ${tool}`, input: tool });
      return z.NEVER;
    }
    const input = TOOL_INPUT_RECORDS[routed.data].safeParse(request.input);
    if (!input.success) {
      for (const issue of input.error.issues) {
        ctx.addIssue({ code: "custom", message: issue.message, path: ["input", ...issue.path], input: request.input });
      }
      return z.NEVER;
    }
    return { ...request, input: input.data as Record<string, unknown> };
  });
}

export const ToolRunResult = z.discriminatedUnion("outcome", [
  z.object({
    outcome: z.literal("ran"),
    runId: ClientRequestId,
    cached: z.boolean(),
    // Present, whatever its form; the caller checks it against the tool's result record.
    result: z.unknown().refine((value) => value !== undefined, { message: "result is missing" }),
    preRunVersionId: ServerId.nullable().optional(),
  }),
  z.object({
    outcome: z.literal("stale"),
    server: ServerDocument,
  }),
]);
export type ToolRunResult = z.infer<typeof ToolRunResult>;
