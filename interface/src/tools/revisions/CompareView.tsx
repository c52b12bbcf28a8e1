/// Two neighbouring versions side by side as one numbered list of lines, with the change of the
/// rater's scores between them.

import { useEffect, useMemo, useRef } from "react";
import type { Version } from "../../contract";
import { diffCounts, lineDiff } from "./lineDiff";
import { changeText, rubricDelta, type RaterScores } from "./rubricDelta";

export const COMPARE_FAILED = "Couldn't read that version just now.";

export interface CompareViewProps {
  title: string;
  before: Version;
  after: Version;
  beforeBody: string | null;
  afterBody: string | null;
  scores: ReadonlyMap<number, RaterScores>;
  canRestore: boolean;
  restoreReason: string | null;
  restoring: boolean;
  onRestore: () => void;
  onBack: () => void;
  failed: boolean;
}

export function CompareView(props: CompareViewProps) {
  const { title, before, after, beforeBody, afterBody, scores, canRestore, restoreReason, restoring, onRestore, onBack, failed } = props;
  const back = useRef<HTMLButtonElement>(null);
  useEffect(() => back.current?.focus(), []);
  const a = `v${before.versionNumber}`;
  const b = `v${after.versionNumber}`;
  const lines = useMemo(
    () => (beforeBody === null || afterBody === null ? null : lineDiff(beforeBody, afterBody)),
    [beforeBody, afterBody],
  );
  const counts = lines ? diffCounts(lines) : null;
  const delta = rubricDelta(scores.get(before.versionNumber), scores.get(after.versionNumber));

  return (
    <div className="compare">
      <div className="compare__head">
        <button ref={back} type="button" className="text-button" onClick={onBack}>
          ‹ Revisions
        </button>
        <h3 className="compare__title">
          {a} → {b}
        </h3>
      </div>
      {failed ? (
        <p className="error-line" role="alert">
          {COMPARE_FAILED}
        </p>
      ) : (
        <>
          <p className="compare__intro">
            What changed between these two versions of {title}. Lines removed since {a} are marked Removed; lines revised in {b} are
            marked Revised. Unchanged lines stay quiet.
          </p>
          {counts && (
            <p className="compare__counts">
              <span>
                Lines revised <strong>{counts.revised}</strong>
              </span>{" "}
              <span>
                Lines preserved <strong>{counts.preserved}</strong>
              </span>
            </p>
          )}
          <section className="compare__section" aria-label="Before & after">
            <h4 className="compare__section-title">Before &amp; after</h4>
            <p className="compare__legend">
              <span className="compare__chip compare__chip--removed">Removed</span>
              <span className="compare__chip compare__chip--added">Revised</span>
            </p>
            {lines && (
              <ol className="compare__lines">
                {lines.map((line, index) => (
                  <li key={index} className={`compare__line compare__line--${line.kind}`}>
                    {line.kind === "removed" && (
                      <>
                        <span className="compare__mark" aria-hidden="true">
                          −
                        </span>
                        <span className="visually-hidden">Removed: </span>
                      </>
                    )}
                    {line.kind === "added" && (
                      <>
                        <span className="compare__mark" aria-hidden="true">
                          »
                        </span>
                        <span className="visually-hidden">Revised: </span>
                      </>
                    )}
                    <span className="compare__text">{line.text === "" ? " " : line.text}</span>
                  </li>
                ))}
              </ol>
            )}
          </section>
          <p className="compare__restore">
            <button type="button" className="btn btn--small" disabled={!canRestore || restoring} onClick={onRestore}>
              Restore {a}
            </button>
            {restoreReason && <span className="meta">{restoreReason}</span>}
          </p>
          <section className="compare__section" aria-label="Rubric deltas">
            <h4 className="compare__section-title">Rubric deltas</h4>
            {delta === null ? (
              <p className="meta">Run the rater on both versions to see score deltas.</p>
            ) : (
              <>
                <table className="compare__rubric">
                  <tbody>
                    {[...delta.rows, delta.overall].map((row) => (
                      <tr key={row.label}>
                        <th scope="row">{row.label}</th>
                        <td>
                          {a} <strong>{row.before}</strong>
                        </td>
                        <td>
                          {b} <strong>{row.after}</strong>
                        </td>
                        <td>{changeText(row.change)}</td>
                      </tr>
                    ))}
                  </tbody>
                </table>
                {(delta.overall.before === 0 || delta.overall.after === 0) && (
                  <p className="meta">A 0 score means the rater declined to rate that version.</p>
                )}
              </>
            )}
          </section>
        </>
      )}
    </div>
  );
}
