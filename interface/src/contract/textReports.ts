/// Text reports: computed and model-read reports on a whole draft.

import { z } from "zod";
import { count, text } from "./fields";
import type { DocumentKind } from "./scalars";

export const TEXT_REPORT_KEYS = [
  "echoes",
  "rhythm",
  "pacing",
  "meter-wobble",
  "dialogue-tags",
  "cliched-rhymes",
  "abstract-concrete",
  "benchmark",
] as const;
export const TextReportKey = z.enum(TEXT_REPORT_KEYS);
export type TextReportKey = z.infer<typeof TextReportKey>;

export const COMPUTED_REPORT_KEYS = ["echoes", "rhythm", "pacing", "meter-wobble", "dialogue-tags"] as const;
export const MODEL_READ_REPORT_KEYS = ["cliched-rhymes", "abstract-concrete", "benchmark"] as const;

export const TextReportInput = z.strictObject({
  reportKey: TextReportKey,
});
export type TextReportInput = z.infer<typeof TextReportInput>;

// Every shape names its own report and its `ok` as literals: with unknown keys stripped, a shape
// that only looked at its own fields could accept another report's reply that happens to carry
// them too, and the card would then show the wrong report.
const made = <K extends TextReportKey>(report: K) => ({ report: z.literal(report), ok: z.literal(true) });

const EchoesReport = z.object({
  ...made("echoes"),
  unit: z.enum(["line", "sentence"]),
  items: z.array(
    z.object({
      term: z.string(),
      type: z.enum(["word", "bigram"]),
      count: count(),
      units: z.array(count()),
    }),
  ),
  wordCount: count(),
  score: z.number(),
});

const RhythmReport = z.object({
  ...made("rhythm"),
  unit: z.enum(["sentence", "line"]),
  lengths: z.array(count()),
  mean: z.number(),
  stdev: z.number(),
  verdict: z.enum(["even keel", "long swells", "staccato"]),
});

const PacingReport = z.object({
  ...made("pacing"),
  unit: z.enum(["paragraph", "stanza"]),
  units: z.array(
    z.object({
      index: count(),
      wordCount: count(),
      dialogueRatio: z.number(),
      weight: z.number(),
    }),
  ),
});

const DialogueTagsReport = z.object({
  ...made("dialogue-tags"),
  saidCount: count(),
  alternativeCount: count(),
  adverbAfterTagCount: count(),
  densityPer1000Words: z.number(),
  instances: z.array(
    z.object({
      line: count(),
      term: z.string(),
      type: z.enum(["neutral", "alternative"]),
      adverb: z.string().nullable(),
      context: z.string(),
    }),
  ),
});

const MeterWobbleReport = z.object({
  ...made("meter-wobble"),
  dominant: z.string().nullable(),
  conforming: count(),
  total: count(),
  wobbles: z.array(
    z.object({
      index: count(),
      syllables: count(),
      text: z.string(),
      hint: z.string().nullable(),
    }),
  ),
  note: z.string().nullable(),
});

const UnmadeReport = z.object({
  report: z.enum(COMPUTED_REPORT_KEYS),
  ok: z.literal(false),
  error: z.enum(["too-long", "empty", "wrong-kind"]),
  note: z.string(),
});

const ClichedRhymesReport = z.object({
  ...made("cliched-rhymes"),
  analysis: z.object({
    items: z
      .array(
        z.object({
          pair: text(),
          verdict: z.enum(["fresh", "worn", "cliche"]),
          note: z.string(),
        }),
      )
      .max(60),
    summary: text(),
  }),
});

const AbstractConcreteReport = z.object({
  ...made("abstract-concrete"),
  analysis: z.object({
    lines: z
      .array(
        z.object({
          index: count(),
          lean: z.enum(["abstract", "concrete", "mixed"]),
          note: z.string().optional(),
        }),
      )
      .max(250),
    ratio: text(),
    summary: text(),
  }),
});

const BenchmarkReport = z.object({
  ...made("benchmark"),
  comparison: z.object({
    formKey: z.string(),
    sampleSize: count(),
    rows: z.array(
      z.object({
        stat: z.string(),
        label: z.string(),
        draft: z.number(),
        p25: z.number(),
        p50: z.number(),
        p75: z.number(),
        mean: z.number(),
        position: z.enum(["below the middle half", "within the middle half", "above the middle half"]),
      }),
    ),
  }),
  narration: z.object({
    reading: text(),
    standouts: z.array(z.object({ stat: text(), note: text() })).max(6),
  }),
});

/// The result of a `report` run, matched shape by shape in this order.
export const TextReportResult = z.union([
  EchoesReport,
  RhythmReport,
  PacingReport,
  DialogueTagsReport,
  MeterWobbleReport,
  UnmadeReport,
  ClichedRhymesReport,
  AbstractConcreteReport,
  BenchmarkReport,
]);
export type TextReportResult = z.infer<typeof TextReportResult>;

export type TextReportAvailability = "available" | "unsupported_kind";

/// Whether a report can be made for a draft of this kind.
export function textReportAvailability(key: TextReportKey, kind: DocumentKind): TextReportAvailability {
  switch (key) {
    case "cliched-rhymes":
    case "abstract-concrete":
    case "benchmark":
    case "meter-wobble":
      return kind === "poem" ? "available" : "unsupported_kind";
    case "dialogue-tags":
      return kind === "story" ? "available" : "unsupported_kind";
    case "echoes":
    case "rhythm":
    case "pacing":
      return "available";
  }
}
