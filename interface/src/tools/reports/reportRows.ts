/// The text-report buttons for a draft: the computed row and the AI row. Pure.

import {
  COMPUTED_REPORT_KEYS,
  MODEL_READ_REPORT_KEYS,
  textReportAvailability,
  type DocumentKind,
  type TextReportKey,
} from "../../contract";
import type { CapabilityState } from "../../session";
import { REPORT_LABELS } from "../verdicts";
import { NEEDS_CONNECTION } from "./gates";

export const READING_LABEL = "Reading…";
export const AI_NOTE = "These reports read poems — story reports live in the row above.";

export interface ReportRow {
  key: TextReportKey;
  label: string;
  disabled: boolean;
  reason: string | null;
}

export interface ReportRows {
  computed: ReportRow[];
  ai: ReportRow[];
  aiNote: string | null;
}

export interface ReportRowsInput {
  kind: DocumentKind;
  online: boolean;
  /// The `reports` capability.
  capability: CapabilityState;
  pendingReport: TextReportKey | null;
  busy: boolean;
  empty: boolean;
}

/// The report buttons available for the draft's kind, with their labels and disabling.
export function buildReportRows(input: ReportRowsInput): ReportRows {
  const blocked = !input.online || input.capability === "unknown";
  const row = (key: TextReportKey): ReportRow => ({
    key,
    label: key === input.pendingReport ? READING_LABEL : REPORT_LABELS[key],
    disabled: blocked || input.busy || input.empty,
    reason: blocked ? NEEDS_CONNECTION : null,
  });
  const served = (key: TextReportKey) => textReportAvailability(key, input.kind) === "available";
  const computed = COMPUTED_REPORT_KEYS.filter(served).map(row);
  const ai = MODEL_READ_REPORT_KEYS.filter(served).map(row);
  return { computed, ai, aiNote: ai.length === 0 && input.kind === "story" ? AI_NOTE : null };
}
