/// One side of a conflict: where it was written, when, its title when the titles differ, and its
/// lines with the changed ones marked.

import { useState } from "react";

import { CONFLICT_TEXT } from "./conflictCopy";
import type { DiffLine } from "./conflictLineDiff";

export type VersionCardProps = {
  label: string;
  /// Relative time of the side's last change.
  when: string;
  newer: boolean;
  title: string | null;
  lines: readonly DiffLine[];
  empty: boolean;
};

/// Lines shown before "Show all"; enough to recognise a side without flooding the panel.
export const CARD_PREVIEW_LINES = 8;

const NBSP = "\u00a0";

export function VersionCard({ label, when, newer, title, lines, empty }: VersionCardProps) {
  const [all, setAll] = useState(false);
  const shown = all ? lines : lines.slice(0, CARD_PREVIEW_LINES);
  return (
    <article className="version-card" aria-label={label}>
      <header className="version-card__head">
        <span className="version-card__where">
          {label}
          {" · "}
          {when}
        </span>
        {newer && <span className="version-card__tag">{CONFLICT_TEXT.newer}</span>}
      </header>
      {title !== null && <p className="version-card__title">{title}</p>}
      {empty ? (
        <p className="version-card__empty">{CONFLICT_TEXT.empty}</p>
      ) : (
        <div className="version-card__text">
          {shown.map((line) => (
            <p
              key={line.index}
              className={line.changed ? "version-card__line version-card__line--changed" : "version-card__line"}
            >
              {line.text === "" ? NBSP : line.text}
            </p>
          ))}
        </div>
      )}
      {!empty && !all && lines.length > CARD_PREVIEW_LINES && (
        <button type="button" className="text-button version-card__more" onClick={() => setAll(true)}>
          {CONFLICT_TEXT.showAll}
        </button>
      )}
    </article>
  );
}
