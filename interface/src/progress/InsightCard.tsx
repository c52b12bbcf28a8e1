/// The service's note about the week. Its words are the service's and are shown as text.

import type { WeeklyInsight } from "../contract";
import { formatNumber, weekLabel } from "./progressWords";

export function insightValue(insight: Pick<WeeklyInsight, "value" | "unit">): string {
  const number = formatNumber(insight.value);
  if (insight.unit === "%") return `${number}%`;
  return insight.unit === "" ? number : `${number} ${insight.unit}`;
}

export function InsightCard({ insight }: { insight: WeeklyInsight }) {
  return (
    <section className="card progress-card progress-insight" aria-label="This week's note">
      <span className="label">{`The week of ${weekLabel(insight.weekStart)}`}</span>
      <p className="progress-card__headline">{insight.headline}</p>
      <p className="progress-insight__value">{insightValue(insight)}</p>
      <p className="progress-card__detail">{insight.detail}</p>
    </section>
  );
}
