/// The words of the passage-note control: the length rule and the button's label and reason.
/// Pure: reads no editor, engine or account state.

import { capabilityBlockReason, type CapabilityState } from "../../session";

/// The service's bounds on a passage, in UTF-16 code units of the untrimmed text.
export const PASSAGE_MIN_CHARS = 20;
export const PASSAGE_MAX_CHARS = 5_000;

export const PASSAGE_TOO_SHORT = "Select at least 20 characters — a phrase, a line, a stanza.";

const grouped = new Intl.NumberFormat("en-US");

/// Why a selection cannot be sent for a note, or null when its length is fine.
export function passageLengthSentence(text: string): string | null {
  if (text.trim() === "" || text.length < PASSAGE_MIN_CHARS) return PASSAGE_TOO_SHORT;
  if (text.length > PASSAGE_MAX_CHARS) {
    return `Select up to 5,000 characters — this selection is ${grouped.format(text.length)}.`;
  }
  return null;
}

export interface PassageButtonInput {
  text: string;
  /// "Needs a connection" while offline or the capability is unknown, else null.
  blockedReason: string | null;
  pending: boolean;
  replayed: boolean;
}

export interface PassageButtonState {
  label: string;
  /// The button is disabled exactly when this is not null.
  disabledReason: string | null;
  busy: boolean;
}

export function passageButtonState({ text, blockedReason, pending, replayed }: PassageButtonInput): PassageButtonState {
  if (pending) return { label: "Reading…", disabledReason: null, busy: true };
  return {
    label: replayed ? "Passage note · replay" : "Passage note",
    disabledReason: blockedReason ?? passageLengthSentence(text),
    busy: false,
  };
}

export const NEEDS_CONNECTION = "Needs a connection";

/// Why the control cannot ask now: "Soon" without the capability, "Needs a connection" while
/// offline or while the capability is unknown, else null.
export function passageBlockedReason(capability: CapabilityState, online: boolean): string | null {
  return capabilityBlockReason(capability, online, NEEDS_CONNECTION);
}

/// Whether the desk page offers passage notes (the control and the command `passage-note`).
export function passageNoteOffered(input: { capability: CapabilityState; editable: boolean; gone: boolean }): boolean {
  return input.capability !== "absent" && input.editable && !input.gone;
}
