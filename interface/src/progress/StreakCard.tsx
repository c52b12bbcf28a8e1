/// The writer's current and best run, with what the run's state means today.

import type { ProgressSnapshot } from "../contract";
import { formatNumber } from "./progressWords";
import { streakHeadline } from "./streakWords";

/// At least two digits, so the figures line up: 01, 09, 12, 1,204.
export function runFigure(n: number): string {
  return n >= 0 && n < 10 ? `0${n}` : formatNumber(n);
}

export function StreakCard({ snapshot }: { snapshot: ProgressSnapshot }) {
  const { streak } = snapshot;
  const words = streakHeadline(snapshot);
  return (
    <section className="card progress-card progress-streak" aria-label="Writing run">
      <p className="progress-card__headline">{words.headline}</p>
      <p className="progress-card__detail">{words.detail}</p>
      <dl className="progress-figures">
        <div className="progress-figure">
          <dt className="label">Current run</dt>
          <dd className="progress-figure__value">{runFigure(streak.currentStreak)}</dd>
        </div>
        <div className="progress-figure progress-figure--muted">
          <dt className="label">Best run</dt>
          <dd className="progress-figure__value">{runFigure(streak.longestStreak)}</dd>
        </div>
        <div className="progress-figure progress-figure--muted">
          <dt className="label">Rest days banked</dt>
          <dd className="progress-figure__value">{runFigure(streak.freezesAvailable)}</dd>
        </div>
      </dl>
      {streak.freezesAvailable > 0 && (
        <p className="progress-card__note meta">A banked rest day covers a day away on its own — you never have to spend one by hand.</p>
      )}
    </section>
  );
}
