/// The card of the text report the reports tab shows when no verdict is.

import type { TextReportRun } from "../desk";
import { TextReportBody } from "./TextReportBody";
import { REPORT_LABELS } from "./verdictWords";

export interface TextReportCardProps {
  run: TextReportRun;
  onDismiss: () => void;
}

export function TextReportCard({ run, onDismiss }: TextReportCardProps) {
  const label = REPORT_LABELS[run.reportKey];
  return (
    <section className="report-card" aria-label={`${label} report`}>
      <header className="report-card__head">
        <p className="label report-card__title">
          {label}
          {run.cached && <span className="tag report-card__replay"> · replay</span>}
        </p>
        <button type="button" className="text-button report-card__dismiss" onClick={onDismiss}>
          Dismiss
        </button>
      </header>
      <div className="report-body">
        <TextReportBody result={run.result} />
      </div>
    </section>
  );
}
