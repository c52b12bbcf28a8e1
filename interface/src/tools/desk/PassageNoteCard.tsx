/// The card under the draft that shows a passage note.

import { useLayoutEffect, useRef } from "react";
import type { PassageFeedback } from "../../contract";
import { lineRangeLabel } from "../../editor/analysis";

export interface PassageNoteCardProps {
  text: string;
  lineStart: number;
  lineEnd: number;
  feedback: PassageFeedback;
  cached: boolean;
  onDismiss: () => void;
}

export function PassageNoteCard({ text, lineStart, lineEnd, feedback, cached, onDismiss }: PassageNoteCardProps) {
  const card = useRef<HTMLElement>(null);

  // A new note is brought into view with the least movement; the writer's place is kept otherwise.
  useLayoutEffect(() => {
    card.current?.scrollIntoView?.({ block: "nearest", inline: "nearest" });
  }, [feedback, text]);

  return (
    <section ref={card} className="passage-note" aria-label="Passage note">
      <header className="passage-note__head">
        <p className="label passage-note__eyebrow">
          {`Passage note · ${lineRangeLabel(lineStart, lineEnd)}`}
          {cached && <span className="tag passage-note__replay"> · replay</span>}
        </p>
        <button type="button" className="text-button passage-note__dismiss" onClick={onDismiss}>
          Dismiss
        </button>
      </header>
      <blockquote className="passage-note__passage">{text}</blockquote>
      {feedback.integrity ? (
        <p className="passage-note__lead">
          <span className="badge passage-note__not-critiqued">Not critiqued</span> {feedback.passageRole}
        </p>
      ) : (
        <>
          <p className="passage-note__lead">{feedback.passageRole}</p>
          {(feedback.observations.length > 0 || feedback.suggestions.length > 0) && (
            <div className="passage-note__columns">
              <NoteColumn title="Observations" mark="✓" items={feedback.observations} />
              <NoteColumn title="Suggestions" mark="→" items={feedback.suggestions} />
            </div>
          )}
        </>
      )}
    </section>
  );
}

function NoteColumn({ title, mark, items }: { title: string; mark: string; items: readonly string[] }) {
  if (items.length === 0) return null;
  return (
    <div className="passage-note__column">
      <h3 className="label passage-note__column-title">{title}</h3>
      <ul className="passage-note__list">
        {items.map((item, index) => (
          <li key={index} className="passage-note__item">
            <span className="passage-note__mark" aria-hidden="true">
              {mark}
            </span>
            {item}
          </li>
        ))}
      </ul>
    </div>
  );
}

/// The row under the draft that tells why a note could not be had.
export function PassageNoteError({ sentence }: { sentence: string }) {
  return (
    <p role="alert" className="error-line passage-note-error">
      {sentence}
    </p>
  );
}
