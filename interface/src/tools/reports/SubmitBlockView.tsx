/// The submit block: the three review cells, the story aim, and the confirmation, error,
/// withheld and single-line lines under them.

import { useEffect, useId, useRef } from "react";
import type { ReviewToolKey } from "../../contract";
import { shortWordOf } from "./reviewActions";
import type { SubmitBlock } from "./submitBlock";

export const AIM_MAX_LENGTH = 500;
const AIM_HELP = "It doesn't change the score: you get a separate read on whether the piece does it.";
const AIM_PLACEHOLDER = "e.g. A quiet scene. Two people who can't say what they mean — the restraint is the point.";

export interface SubmitBlockViewProps {
  block: SubmitBlock;
  aim: string;
  error: string | null;
  withheld: string | null;
  confirmFor: ReviewToolKey | null;
  onSubmit: (toolKey: ReviewToolKey, confirmNotPoem?: boolean) => void;
  onAim: (aim: string) => void;
  onKeepWriting: () => void;
}

/// Focuses the submit cell of a review tool inside `root`.
export function focusSubmitCell(root: ParentNode | null, toolKey: ReviewToolKey): void {
  root?.querySelector<HTMLElement>(`[data-tool-key="${toolKey}"]`)?.focus();
}

/// Draws a `SubmitBlock` with the slot's aim, confirmation, error and withheld sentence.
export function SubmitBlockView({ block, aim, error, withheld, confirmFor, onSubmit, onAim, onKeepWriting }: SubmitBlockViewProps) {
  const root = useRef<HTMLElement>(null);
  const anyway = useRef<HTMLButtonElement>(null);
  const aimId = useId();
  // The confirmation takes focus as it opens, at the end of the run it answers. One still open
  // when the writer comes back to its draft leaves focus where the writer is: a Space meant for
  // the page would otherwise send the run again.
  const running = block.cells.find((cell) => cell.running)?.toolKey ?? null;
  const ranBefore = useRef<ReviewToolKey | null>(null);
  useEffect(() => {
    if (confirmFor !== null && ranBefore.current === confirmFor) anyway.current?.focus();
    ranBefore.current = running;
  }, [confirmFor, running]);

  return (
    <section className="submit-block" aria-label="Submit for review" ref={root}>
      <div className="submit-block__head">
        <p className="label">Submit for review</p>
        <p className="meta submit-block__status">{block.status}</p>
      </div>
      {block.cells.map((cell) => (
        <div key={cell.toolKey} className="submit-block__item">
          {cell.toolKey === "story-rater" && block.aimOffered && (
            <div className="field submit-block__aim">
              <label className="field__label" htmlFor={aimId}>
                What this piece is trying to do <span className="field__optional">(optional)</span>
              </label>
              <textarea
                id={aimId}
                className="field__input"
                rows={2}
                maxLength={AIM_MAX_LENGTH}
                placeholder={AIM_PLACEHOLDER}
                value={aim}
                readOnly={cell.running}
                aria-describedby={`${aimId}-help`}
                onChange={(event) => onAim(event.currentTarget.value)}
              />
              <p id={`${aimId}-help`} className="meta submit-block__help">
                {AIM_HELP}
              </p>
            </div>
          )}
          <button
            type="button"
            className="submit-cell"
            data-tool-key={cell.toolKey}
            disabled={cell.disabled}
            aria-busy={cell.running || undefined}
            onClick={() => onSubmit(cell.toolKey)}
          >
            <span className="submit-cell__name">{cell.name}</span>
            <span className="submit-cell__description">{cell.description}</span>
            <span className="submit-cell__action">
              {cell.running && <span className="busy" aria-hidden="true" />}
              {cell.action}
            </span>
            {cell.overLimit && <span className="submit-cell__limit">{cell.overLimit}</span>}
          </button>
        </div>
      ))}
      {confirmFor !== null ? (
        <div className="submit-block__confirm" role="alert">
          {error && <p className="submit-block__confirm-text">{error}</p>}
          <button ref={anyway} type="button" className="btn btn--small" onClick={() => onSubmit(confirmFor, true)}>
            {`${shortWordOf(confirmFor)} it anyway`}
          </button>
          <button
            type="button"
            className="text-button"
            onClick={() => {
              onKeepWriting();
              focusSubmitCell(root.current, confirmFor);
            }}
          >
            Keep writing
          </button>
        </div>
      ) : (
        error && (
          <p className="error-line submit-block__error" role="alert">
            {error}
          </p>
        )
      )}
      {withheld && <output className="meta submit-block__withheld">{withheld}</output>}
      {block.singleLineHint && <p className="meta submit-block__hint">{block.singleLineHint}</p>}
    </section>
  );
}
