/// The submit block's cells and copy, decided from the draft's facts and the slot's run.
/// Pure: the app shell's menu state reads the same answer the tab draws.

import { REVIEW_TEXT_BOUNDS, type DocumentKind, type ReviewToolKey } from "../../contract";
import type { CapabilityState } from "../../session";
import type { DraftFacts } from "./draftFacts";
import { ACTION_COPY, REVIEW_ACTIONS, reviewToolKey, type ReviewAction } from "./reviewActions";

export const SUBMIT_STATUS = "Each run keeps a version of the draft";
export const SINGLE_LINE_HINT = "Poems need at least two lines for rating and checking.";
export const SUBMIT_ACTION = "Submit draft →";
export const RUNNING_ACTION = "Running…";

export interface SubmitCell {
  tool: ReviewAction;
  toolKey: ReviewToolKey;
  name: string;
  description: string;
  action: string;
  running: boolean;
  disabled: boolean;
  overLimit: string | null;
}

export interface SubmitBlock {
  capability: CapabilityState;
  aimOffered: boolean;
  status: string;
  cells: SubmitCell[];
  singleLineHint: string | null;
}

export interface SubmitBlockInput {
  kind: DocumentKind;
  online: boolean;
  /// The `submit_review` capability.
  capability: CapabilityState;
  facts: DraftFacts;
  /// The review tool running on this draft, if any.
  pendingSubmit: ReviewToolKey | null;
  /// A text report or read-aloud run is in flight on this draft.
  otherRunPending: boolean;
  confirmFor: ReviewToolKey | null;
  accountLoaded: boolean;
}

const grouped = new Intl.NumberFormat("en-US");

/// The sentence for a draft longer than the tool reads, or null.
export function overLimitSentence(toolKey: ReviewToolKey, length: number): string | null {
  const { max } = REVIEW_TEXT_BOUNDS[toolKey];
  if (length <= max) return null;
  return `This tool reads up to ${grouped.format(max)} characters. Select a passage for feedback instead.`;
}

/// The three cells of the submit block, with the copy around them.
export function buildSubmitBlock(input: SubmitBlockInput): SubmitBlock {
  const { kind, facts } = input;
  const shared =
    !input.online ||
    input.capability === "unknown" ||
    !facts.onService ||
    facts.empty ||
    facts.inConflict ||
    input.pendingSubmit !== null ||
    input.otherRunPending ||
    !input.accountLoaded;
  const singleLinePoem = kind === "poem" && facts.singleLine;
  const cells = REVIEW_ACTIONS.map((tool): SubmitCell => {
    const toolKey = reviewToolKey(kind, tool);
    const running = input.pendingSubmit === toolKey;
    const overLimit = overLimitSentence(toolKey, facts.reviewLength);
    const confirmingOther = input.confirmFor !== null && input.confirmFor !== toolKey;
    return {
      tool,
      toolKey,
      name: ACTION_COPY[tool].name,
      description: ACTION_COPY[tool].description[kind],
      action: running ? RUNNING_ACTION : SUBMIT_ACTION,
      running,
      disabled: shared || confirmingOther || singleLinePoem || overLimit !== null || running,
      overLimit,
    };
  });
  return {
    capability: input.capability,
    aimOffered: kind === "story" && facts.onService,
    status: SUBMIT_STATUS,
    cells,
    singleLineHint: singleLinePoem ? SINGLE_LINE_HINT : null,
  };
}
