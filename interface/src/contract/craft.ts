/// The craft reference: scansion, verse forms, rhymes and devices.

import { z } from "zod";
import { count, text } from "./fields";

/// The most characters the analysis of a poem reads.
export const ANALYZE_MAX_CHARS = 10_000;

/// A word as the writer may correct or look it up: an optional apostrophe, a letter of any
/// script, then letters, apostrophes and hyphens.
export const ScansionWord = z
  .string()
  .trim()
  .min(1)
  .max(50)
  .regex(/^['\u2019]?\p{L}[\p{L}'\u2019-]*$/u);
export type ScansionWord = z.infer<typeof ScansionWord>;

/// The writer's correction of one word. Strict even inside replies: an entry this application
/// does not understand must not be half-applied to the gutter.
export const SyllableOverride = z.strictObject({
  syllables: z.int().min(1).max(30),
  stress: z
    .string()
    .regex(/^[012]{1,30}$/)
    .optional(),
});
export type SyllableOverride = z.infer<typeof SyllableOverride>;

export const SyllableOverrides = z.record(z.string().min(1).max(50), SyllableOverride);
export type SyllableOverrides = z.infer<typeof SyllableOverrides>;

export const SetScansionRequest = z.strictObject({
  word: ScansionWord,
  syllables: z.int().min(1).max(30).nullable(),
});
export type SetScansionRequest = z.infer<typeof SetScansionRequest>;

export const SetScansionReply = z.object({
  overrides: SyllableOverrides,
});
export type SetScansionReply = z.infer<typeof SetScansionReply>;

export const ScannedWord = z.object({
  word: z.string(),
  syllables: count(),
  stress: z.string(),
  unknown: z.boolean(),
  overridden: z.boolean(),
});
export type ScannedWord = z.infer<typeof ScannedWord>;

export const ScansionLine = z.object({
  index: count(),
  text: z.string(),
  syllables: count(),
  words: z.array(ScannedWord),
  pattern: z.string(),
  meterHint: z.string().nullable(),
  rhymeLetter: z.string().nullable(),
  endWord: z.string().nullable(),
});
export type ScansionLine = z.infer<typeof ScansionLine>;

export const ScansionAnalysis = z.object({
  lines: z.array(ScansionLine),
  meterSummary: z.string().nullable(),
  rhymeScheme: z.string().nullable(),
});
export type ScansionAnalysis = z.infer<typeof ScansionAnalysis>;

export const FormCheck = z.object({
  rule: z.string(),
  label: z.string(),
  passed: z.union([z.boolean(), z.literal("approx")]),
  observed: z.union([z.string(), z.number()]).optional(),
  expected: z.union([z.string(), z.number()]).optional(),
  note: z.string().optional(),
});
export type FormCheck = z.infer<typeof FormCheck>;

/// The `input` of an `analyze` run: nothing.
export const AnalyzeInput = z.strictObject({});
export type AnalyzeInput = z.infer<typeof AnalyzeInput>;

export const CraftAnalysis = z.object({
  analysis: ScansionAnalysis,
  formSlug: z.string().nullable(),
  checks: z.array(FormCheck).nullable(),
  overrides: SyllableOverrides,
});
export type CraftAnalysis = z.infer<typeof CraftAnalysis>;

export const FORM_SLUGS = [
  "sonnet-shakespearean",
  "sonnet-petrarchan",
  "villanelle",
  "sestina",
  "ghazal",
  "haiku",
  "limerick",
  "blank-verse",
] as const;
export const FormSlug = z.enum(FORM_SLUGS);
export type FormSlug = z.infer<typeof FormSlug>;

export const Scaffold = z.object({
  slug: FormSlug,
  name: text(),
  blurb: text(),
  lineTemplate: z.array(z.string()),
  refrains: z
    .array(
      z.object({
        sourceLine: z.int().min(1),
        repeatAt: z.array(z.int().min(1)),
      }),
    )
    .nullable(),
  rotation: z.literal("sestina").nullable(),
});
export type Scaffold = z.infer<typeof Scaffold>;

export const ScaffoldList = z.object({
  scaffolds: z.array(Scaffold),
});
export type ScaffoldList = z.infer<typeof ScaffoldList>;

export const SetFormRequest = z.strictObject({
  formSlug: FormSlug.nullable(),
});
export type SetFormRequest = z.infer<typeof SetFormRequest>;

export const SetFormReply = z.object({
  formSlug: FormSlug.nullable(),
});
export type SetFormReply = z.infer<typeof SetFormReply>;

export const RhymeLookupRequest = z.strictObject({
  word: ScansionWord,
});
export type RhymeLookupRequest = z.infer<typeof RhymeLookupRequest>;

export const RhymeSet = z.object({
  word: text(),
  perfect: z.array(z.string()).max(60),
  slant: z.array(z.string()).max(60),
});
export type RhymeSet = z.infer<typeof RhymeSet>;

export const DeviceSlug = z
  .string()
  .max(80)
  .regex(/^[a-z0-9]+(?:-[a-z0-9]+)*$/);
export type DeviceSlug = z.infer<typeof DeviceSlug>;

export const DeviceRef = z.object({
  slug: DeviceSlug,
  name: text(),
  path: text(),
});
export type DeviceRef = z.infer<typeof DeviceRef>;

export const DeviceCollections = z.object({
  collections: z.array(
    z.object({
      key: z.enum(["sound", "figurative", "rhetorical", "structural", "meter"]),
      label: text(),
      devices: z.array(DeviceRef),
    }),
  ),
});
export type DeviceCollections = z.infer<typeof DeviceCollections>;

export const DevicePage = DeviceRef.extend({
  introMd: z.string().nullable(),
  howToSpotMd: z.string().nullable(),
  howToWriteMd: z.string().nullable(),
  examples: z.array(
    z.object({
      lineExcerpt: z.string(),
      why: z.string(),
      poemTitle: z.string().nullable(),
      poetName: z.string().nullable(),
      poemPath: z.string().nullable(),
    }),
  ),
  faq: z.array(z.object({ q: z.string(), a: z.string() })),
});
export type DevicePage = z.infer<typeof DevicePage>;

const METER_ABBREVIATIONS: Readonly<Record<string, string>> = Object.freeze({
  "iambic pentameter": "ia·5",
  "iambic tetrameter": "ia·4",
  "iambic trimeter": "ia·3",
  "trochaic tetrameter": "tr·4",
  "anapestic tetrameter": "an·4",
  "anapestic trimeter": "an·3",
  "common meter": "c.m.",
});

/// The short label of a meter the gutter has room for; other names come back unchanged.
export function abbreviateMeter(name: string): string {
  return Object.hasOwn(METER_ABBREVIATIONS, name) ? (METER_ABBREVIATIONS[name] as string) : name;
}
