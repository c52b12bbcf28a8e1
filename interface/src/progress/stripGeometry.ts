/// The eight-week strip's numbers and drawing, in a 300 × 48 box. Pure.

import type { GoalUnit, WeekCounts } from "../contract";
import { formatCalendarDate, formatNumber, unitPlural } from "./progressWords";

export const STRIP_WIDTH = 300;
export const STRIP_HEIGHT = 48;
/// The tallest bar leaves a little air under the top of the box.
const BAR_ROOM = 44;
const RULE_HEIGHTS = [12, 24, 36] as const;

export interface StripBar {
  x: string;
  y: string;
  width: string;
  height: string;
  latest: boolean;
}

export interface StripDrawing {
  /// The right edge of the rules and the baseline.
  right: string;
  rules: string[];
  baseline: string;
  bars: StripBar[];
}

const oneDecimal = (n: number): string => n.toFixed(1);

/// Each week's count in the unit; the service never sends a negative count, but one would
/// otherwise draw a bar below the baseline.
export function weekCounts(weeks: readonly WeekCounts[], unit: GoalUnit): number[] {
  return weeks.map((week) => Math.max(0, week[unit]));
}

/// The strip is drawn only when some week has something in the unit.
export function stripTotal(weeks: readonly WeekCounts[], unit: GoalUnit): number {
  return weekCounts(weeks, unit).reduce((sum, n) => sum + n, 0);
}

export function stripDrawing(counts: readonly number[]): StripDrawing {
  const slot = STRIP_WIDTH / Math.max(1, counts.length);
  const barWidth = Math.max(2, slot * 0.45);
  const largest = Math.max(1, ...counts);
  const bars = counts.map((count, i) => {
    const height = count === 0 ? 0 : Math.max(1, (count / largest) * BAR_ROOM);
    return {
      x: oneDecimal(i * slot + (slot - barWidth) / 2),
      y: oneDecimal(STRIP_HEIGHT - height),
      width: oneDecimal(barWidth),
      height: oneDecimal(height),
      latest: i === counts.length - 1,
    };
  });
  return { right: oneDecimal(STRIP_WIDTH), rules: RULE_HEIGHTS.map(oneDecimal), baseline: oneDecimal(STRIP_HEIGHT), bars };
}

/// The strip as assistive technology reads it.
export function stripDescription(weeks: readonly WeekCounts[], unit: GoalUnit): string {
  const counts = weekCounts(weeks, unit);
  const parts = weeks.map((week, i) => `week of ${formatCalendarDate(week.weekStart, "short")}, ${formatNumber(counts[i] ?? 0)}`);
  return `${unitPlural(unit)} by week: ${parts.join("; ")}.`;
}
