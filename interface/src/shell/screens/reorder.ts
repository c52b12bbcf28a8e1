/// Moving a piece within a book: which order a move asks for, whether it may be sent, and the
/// send that shows the new order at once and puts the old one back when the service refuses.
/// Pure apart from the steps the caller gives `sendReorder`.

/// More ids than the service accepts in one reorder; such a book is not reordered at all.
export const MAX_REORDER_IDS = 500;

export interface ReorderIntent {
  readonly orderedDraftIds: readonly number[];
  /// The moved piece's place, counted from 1.
  readonly position: number;
  readonly count: number;
}

/// The order asked for by moving the id at `source` to `target` (clamped into the list), or
/// null when that changes nothing or cannot be sent.
export function reorderIntent(ids: readonly number[], source: number, target: number): ReorderIntent | null {
  if (ids.length < 2 || !Number.isInteger(source) || source < 0 || source >= ids.length) return null;
  const clamped = Math.min(Math.max(Math.trunc(target), 0), ids.length - 1);
  if (clamped === source || ids.length > MAX_REORDER_IDS) return null;
  const orderedDraftIds = [...ids];
  const [moved] = orderedDraftIds.splice(source, 1);
  orderedDraftIds.splice(clamped, 0, moved!);
  return { orderedDraftIds, position: clamped + 1, count: ids.length };
}

export type ReorderDecision =
  | { readonly kind: "none" }
  | { readonly kind: "inert"; readonly reason: string }
  | { readonly kind: "send"; readonly intent: ReorderIntent };

/// Whether a move is sent: a blocked book says why, and a reorder already running swallows it.
export function reorderDecision(intent: ReorderIntent | null, blockReason: string | null, running: boolean): ReorderDecision {
  if (intent === null) return { kind: "none" };
  if (blockReason !== null) return { kind: "inert", reason: blockReason };
  if (running) return { kind: "none" };
  return { kind: "send", intent };
}

export interface ReorderSteps<P> {
  /// Shows the asked-for order before the service answers.
  readonly show: () => void;
  readonly send: () => Promise<readonly P[]>;
  /// Shows the order the service keeps.
  readonly settle: (pieces: readonly P[]) => void;
  /// Puts back the order shown before the move.
  readonly restore: () => void;
  readonly reload: () => void;
  /// Says a failure on the status line, as an alert.
  readonly say: (sentence: string) => void;
  /// The sentence of a failure the writer can act on, or null for the general one.
  readonly sentenceFor: (error: unknown) => string | null;
}

export const REORDER_FAILED = "That order could not be saved.";

/// Sends one reorder through its steps.
export async function sendReorder<P>(steps: ReorderSteps<P>): Promise<"saved" | "refused"> {
  steps.show();
  let pieces: readonly P[];
  try {
    pieces = await steps.send();
  } catch (error) {
    steps.restore();
    steps.reload();
    steps.say(steps.sentenceFor(error) ?? REORDER_FAILED);
    return "refused";
  }
  steps.settle(pieces);
  return "saved";
}
