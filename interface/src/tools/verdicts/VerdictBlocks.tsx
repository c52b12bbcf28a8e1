/// The building blocks of the verdict cards, also used by the device pages: a labelled section,
/// a group that opens and closes, a list item, and a score row.

import { useId, useState, type ReactNode } from "react";
import { counted, scoreText } from "./verdictWords";

export interface VerdictSectionProps {
  label: string;
  children?: ReactNode;
}

/// An eyebrow label over its body.
export function VerdictSection({ label, children }: VerdictSectionProps) {
  return (
    <section className="verdict-section">
      <h3 className="label verdict-section__label">{label}</h3>
      <div className="verdict-section__body">{children}</div>
    </section>
  );
}

export interface VerdictGroupProps {
  label: string;
  /// Shown at the right as "<n> item" / "<n> items" when no outcome is given.
  count?: number;
  outcome?: string;
  /// Whether the group starts open; closed unless said.
  open?: boolean;
  /// The label reads as a question rather than an eyebrow.
  question?: boolean;
  children?: ReactNode;
}

export function VerdictGroup({ label, count, outcome, open = false, question = false, children }: VerdictGroupProps) {
  const [expanded, setExpanded] = useState(open);
  const bodyId = useId();
  const side = outcome ?? (count !== undefined ? counted(count, "item") : null);
  return (
    <div className={`verdict-group${question ? " verdict-group--question" : ""}`}>
      <button
        type="button"
        className="verdict-group__toggle"
        aria-expanded={expanded}
        aria-controls={expanded ? bodyId : undefined}
        onClick={() => setExpanded((was) => !was)}
      >
        <span className="verdict-group__caret" aria-hidden="true">
          {expanded ? "▾" : "▸"}
        </span>
        <span className={question ? "verdict-group__question" : "label verdict-group__label"}>{label}</span>
        {side !== null && <span className="verdict-group__side">{side}</span>}
      </button>
      {expanded && (
        <div id={bodyId} className="verdict-group__body">
          {children}
        </div>
      )}
    </div>
  );
}

/// Items stand in a bulleted list, or a numbered one where said.
export function VerdictList({ numbered = false, children }: { numbered?: boolean; children?: ReactNode }) {
  return numbered ? <ol className="verdict-list verdict-list--numbered">{children}</ol> : <ul className="verdict-list">{children}</ul>;
}

export interface VerdictItemProps {
  mark?: string;
  /// A line label such as "Line 4" or "Lines 2 ↔ 4".
  line?: string;
  text?: ReactNode;
  excerpt?: string | null;
  /// Further parts after the text (a fix, a sub-labelled direction).
  children?: ReactNode;
}

export function VerdictItem({ mark, line, text, excerpt, children }: VerdictItemProps) {
  return (
    <li className="verdict-item">
      {mark !== undefined && (
        <span className="verdict-item__mark" aria-hidden="true">
          {mark}
        </span>
      )}
      <div className="verdict-item__main">
        {line !== undefined && <span className="label verdict-item__line">{line}</span>}
        {text !== undefined && <p className="verdict-item__text">{text}</p>}
        {excerpt !== undefined && excerpt !== null && excerpt !== "" && <p className="verdict-item__excerpt">{`“${excerpt}”`}</p>}
        {children}
      </div>
    </li>
  );
}

/// A sub-labelled part of an item: "Direction", "Editor's note", "Try".
export function VerdictSub({ label, children }: { label: string; children?: ReactNode }) {
  return (
    <p className="verdict-item__sub">
      <span className="label verdict-item__sub-label">{label}</span> {children}
    </p>
  );
}

export interface ScoreRowProps {
  label: string;
  score: number;
}

export function ScoreRow({ label, score }: ScoreRowProps) {
  const fill = Math.min(100, Math.max(0, score * 10));
  return (
    <div className="score-row">
      <span className="score-row__label">{label}</span>
      <span className="score-row__bar" aria-hidden="true">
        <span className="score-row__fill" style={{ width: `${fill}%` }} />
      </span>
      <span className="score-row__score">{`${scoreText(score)} / 10`}</span>
    </div>
  );
}
