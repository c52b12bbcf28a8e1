/// One writer's-arc report as a reading page: its headline, what keeps coming back, the scores
/// that moved, what dropped out, the conversations and what comes next, every claim with the
/// results behind it.

import type { ArcCitation, FullArcReport } from "../../contract";
import { citationText, METHOD_LINE, movementSentence, resultsLabel, shortDateLabel, type DateFormat } from "./arcWords";
import { MarkdownProse } from "../../tools/craft";

export const BACK_LABEL = "← Your reports";

export interface ArcReportViewProps {
  report: FullArcReport;
  /// Opens the library home.
  onBack(): void;
  /// Draws the free-text sections; plain paragraphs when absent.
  format?: DateFormat;
}

export function ArcReportView({ report, onBack, format }: ArcReportViewProps) {
  const { analysis } = report;
  const leftOut = (analysis.movedLeftOut ?? 0) > 0;
  const back = (
    <button type="button" className="text-button" onClick={onBack}>
      {BACK_LABEL}
    </button>
  );
  return (
    <article className="arc-report">
      {back}
      <p className="meta">{`Your writing arc · ${shortDateLabel(report.createdAt, format)}`}</p>
      <h1>{analysis.headline}</h1>

      <section>
        <h2>What keeps coming back</h2>
        {analysis.recurring.length === 0 ? (
          <p>Nothing in these results repeats yet.</p>
        ) : (
          analysis.recurring.map((entry, index) => (
            <div key={index} className="arc-report__entry">
              <p>{entry.note}</p>
              {entry.evidence.length > 0 && (
                <blockquote>
                  {entry.evidence.map((quote, at) => (
                    <p key={at}>{quote}</p>
                  ))}
                </blockquote>
              )}
              <Citations citations={entry.cited} format={format} />
            </div>
          ))
        )}
      </section>

      <section>
        <h2>Where scores moved</h2>
        {analysis.moved.length === 0 ? (
          <p>
            {leftOut
              ? "None of the report's movements could be backed by these results, so they're left out of this section."
              : "No score has moved across these results."}
          </p>
        ) : (
          <>
            {analysis.moved.map((movement, index) => (
              <div key={index} className="arc-report__entry">
                <h3>{movement.dimension}</h3>
                <p className="visually-hidden">{movementSentence(movement, format)}</p>
                <div className="arc-report__figures" aria-hidden="true">
                  <figure>
                    <strong>{String(movement.from.score)}</strong>
                    <figcaption className="meta">{`From · ${citationText(movement.from, format)}`}</figcaption>
                  </figure>
                  <figure>
                    <strong>{String(movement.to.score)}</strong>
                    <figcaption className="meta">{`To · ${citationText(movement.to, format)}`}</figcaption>
                  </figure>
                </div>
                <p>{movement.reading}</p>
              </div>
            ))}
            {leftOut && (
              <p className="meta">
                Some of the report's movements couldn't be backed by these results, so they're left out of this section.
              </p>
            )}
          </>
        )}
      </section>

      <section>
        <h2>No longer coming up</h2>
        {analysis.dropped.length === 0 ? (
          <p>Nothing has dropped out of the notes yet.</p>
        ) : (
          analysis.dropped.map((entry, index) => (
            <div key={index} className="arc-report__entry">
              <p>{entry.note}</p>
              <Citations citations={[entry.lastSeen]} format={format} />
            </div>
          ))
        )}
      </section>

      {analysis.conversations.trim() !== "" && (
        <section>
          <h2>In your conversations</h2>
          <MarkdownProse text={analysis.conversations} />
        </section>
      )}

      <section>
        <h2>What the record suggests next</h2>
        <MarkdownProse text={analysis.next} />
      </section>

      <footer>
        <p className="meta">
          {`Written by Claude from ${resultsLabel(report.resultsCount)} between ${shortDateLabel(report.spanStart, format)} and ${shortDateLabel(report.spanEnd, format)}. ${METHOD_LINE}`}
        </p>
        {back}
      </footer>
    </article>
  );
}

/// Citations are plain text, one per line; they open nothing.
function Citations({ citations, format }: { citations: readonly ArcCitation[]; format?: DateFormat }) {
  if (citations.length === 0) return null;
  return (
    <ul className="arc-report__citations meta">
      {citations.map((citation, index) => (
        <li key={index}>{citationText(citation, format)}</li>
      ))}
    </ul>
  );
}
