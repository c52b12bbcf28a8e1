/// Why the last analysis run of the open draft failed, as the gutter and the craft tabs treat it.

import { DeskApiError } from "../../session/deskApiError";
import { ToolRunRefusal } from "../../session/toolRunRefusal";

export type AnalysisRefusal = "unsupported_kind" | "payload_too_large" | "rate_limited" | "other";

const NAMED: readonly AnalysisRefusal[] = ["unsupported_kind", "payload_too_large", "rate_limited"];

/// The refusal of a failed run, from the service's code when it gave one the gutter acts on.
export function analysisRefusalOf(error: unknown): AnalysisRefusal {
  const code = error instanceof ToolRunRefusal || error instanceof DeskApiError ? error.code : null;
  return NAMED.find((named) => named === code) ?? "other";
}
