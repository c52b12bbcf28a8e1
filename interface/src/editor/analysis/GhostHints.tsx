/// The unwritten lines of the poem's verse form, drawn faintly under the writing.

import { GHOST_HINTS_LABEL, ghostMoreSentence, type GhostHintSet } from "./ghostHints";

export type GhostHintsProps = { hints: GhostHintSet["visible"]; more: number };

export function GhostHints({ hints, more }: GhostHintsProps) {
  if (hints.length === 0) return null;
  return (
    <div className="ghost-hints" role="note" aria-label={GHOST_HINTS_LABEL}>
      {hints.map((hint, index) => (
        <p key={index} className="ghost-hints__line">
          {hint}
        </p>
      ))}
      {more > 0 && <p className="ghost-hints__more">{ghostMoreSentence(more)}</p>}
    </div>
  );
}
