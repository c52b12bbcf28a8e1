/// The last eight weeks as bars, in the goal's unit.

import type { GoalUnit, WeekCounts } from "../contract";
import { formatCalendarDate, formatNumber, unitPlural } from "./progressWords";
import { STRIP_HEIGHT, STRIP_WIDTH, stripDescription, stripDrawing, stripTotal, weekCounts } from "./stripGeometry";

export interface EightWeekStripProps {
  weeks: readonly WeekCounts[];
  unit: GoalUnit;
}

/// Draws nothing when no week has anything in the unit.
export function EightWeekStrip({ weeks, unit }: EightWeekStripProps) {
  const total = stripTotal(weeks, unit);
  const first = weeks[0];
  if (first === undefined || total <= 0) return null;
  const drawing = stripDrawing(weekCounts(weeks, unit));
  return (
    <section className="card progress-strip" aria-label="Eight-week progress">
      <div className="progress-strip__head">
        <span className="label">Last eight weeks</span>
        <span className="meta">{`${formatNumber(total)} ${unitPlural(unit)}`}</span>
      </div>
      <svg
        className="progress-strip__drawing"
        viewBox={`0 0 ${STRIP_WIDTH} ${STRIP_HEIGHT}`}
        preserveAspectRatio="none"
        width="100%"
        height={STRIP_HEIGHT}
        role="img"
        aria-label={stripDescription(weeks, unit)}
      >
        {drawing.rules.map((y) => (
          <line key={y} className="progress-strip__rule" x1="0.0" x2={drawing.right} y1={y} y2={y} strokeDasharray="2 4" strokeWidth="0.5" />
        ))}
        {drawing.bars.map((bar, i) => (
          <rect
            key={i}
            className={bar.latest ? "progress-strip__bar progress-strip__bar--latest" : "progress-strip__bar"}
            x={bar.x}
            y={bar.y}
            width={bar.width}
            height={bar.height}
            opacity={bar.latest ? 1 : 0.65}
          />
        ))}
        <line className="progress-strip__baseline" x1="0.0" x2={drawing.right} y1={drawing.baseline} y2={drawing.baseline} strokeWidth="1" />
      </svg>
      <div className="progress-strip__foot meta" aria-hidden="true">
        <span>{formatCalendarDate(first.weekStart, "short")}</span>
        <span>This week</span>
      </div>
    </section>
  );
}
