/// The reports already written, newest as the service orders them, five at a time until the
/// writer asks for all.

import { useState } from "react";
import type { ArcReport } from "../../contract";
import { resultsLabel, shortDateLabel, type DateFormat } from "./arcWords";

/// Rows shown before "Show all".
export const REPORT_ROWS_SHOWN = 5;

export interface ArcReportListProps {
  reports: readonly ArcReport[];
  onOpen(id: number): void;
  format?: DateFormat;
}

export function ArcReportList({ reports, onOpen, format }: ArcReportListProps) {
  const [showAll, setShowAll] = useState(false);
  const shown = showAll ? reports : reports.slice(0, REPORT_ROWS_SHOWN);
  return (
    <div className="arc-reports">
      <h3 className="label">Your reports</h3>
      {reports.length === 0 ? (
        <p className="meta">You haven't asked for an arc yet.</p>
      ) : (
        <ul className="arc-reports__list">
          {shown.map((report) => {
            const date = shortDateLabel(report.createdAt, format);
            const label = `Written from ${resultsLabel(report.resultsCount)}`;
            return (
              <li key={report.id}>
                <button type="button" className="arc-reports__row" aria-label={`${date} · ${label}`} onClick={() => onOpen(report.id)}>
                  <span className="arc-reports__date">{date}</span> <span className="meta">{label}</span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
      {!showAll && reports.length > REPORT_ROWS_SHOWN && (
        <button type="button" className="text-button" onClick={() => setShowAll(true)}>
          {`Show all ${reports.length}`}
        </button>
      )}
    </div>
  );
}
