/// The condition line of the reports tab and the read-aloud gate. Pure.

import { READ_ALOUD_MAX_CHARS } from "../../contract";
import type { CapabilityState } from "../../session";
import type { DraftFacts } from "./draftFacts";

export const NEEDS_CONNECTION = "Needs a connection";
export const SAVE_FIRST = "Save to Lumeno first";
export const NOTHING_YET = "Nothing to report on yet — write a few lines first.";

const grouped = new Intl.NumberFormat("en-US");

/// Why the tab can't report on the draft, or null when it can.
export function reportsCondition(input: { online: boolean; accountLoaded: boolean; facts: DraftFacts }): string | null {
  if (!input.online || !input.accountLoaded) return NEEDS_CONNECTION;
  if (!input.facts.onService) return SAVE_FIRST;
  if (input.facts.empty) return NOTHING_YET;
  return null;
}

export interface ReadAloudGateInput {
  online: boolean;
  /// The `read_aloud` capability.
  capability: CapabilityState;
  facts: DraftFacts;
  /// A run of any kind is in flight on this draft.
  busy: boolean;
}

export interface Gate {
  disabled: boolean;
  reason: string | null;
}

/// Whether "Read aloud" may be pressed, and the reason shown when it may not.
export function readAloudGate(input: ReadAloudGateInput): Gate {
  const { facts } = input;
  if (!input.online || input.capability === "unknown") return { disabled: true, reason: NEEDS_CONNECTION };
  if (!facts.onService) return { disabled: true, reason: SAVE_FIRST };
  if (facts.empty || facts.inConflict) return { disabled: true, reason: null };
  if (facts.plainLength > READ_ALOUD_MAX_CHARS) {
    return {
      disabled: true,
      reason: `Read-aloud covers drafts up to ${grouped.format(READ_ALOUD_MAX_CHARS)} characters — this draft is ${grouped.format(facts.plainLength)}.`,
    };
  }
  return { disabled: input.busy, reason: null };
}
