/// The draft's past verdicts on the service, newest first as the service lists them; each row
/// reopens its stored run.

import { useEffect, useRef, useState } from "react";
import { useDeskTools } from "../desk";
import { openableRuns, pastRunOutcome, pastRunTool, PAST_VERDICTS_SHOWN, runOpens, type OpenableRun } from "./pastVerdictRows";
import { useReports } from "./useReports";

export interface PastVerdictsProps {
  serverId: number;
}

/// The past verdicts of a draft on the service; hidden until loaded and while there are none.
export function PastVerdicts({ serverId }: PastVerdictsProps) {
  const reports = useReports();
  const tools = useDeskTools();
  const [runs, setRuns] = useState<OpenableRun[] | null>(null);
  const [expanded, setExpanded] = useState(false);
  const live = useRef({ reports, tools });
  live.current = { reports, tools };
  const { runsToken } = reports.state;

  useEffect(() => {
    // Only the newest load of a mounted view is taken: an older answer, or one for a view that
    // has gone, would show rows of another moment.
    let current = true;
    live.current.tools.getRuns(serverId).then(
      (list) => {
        if (!current) return;
        const kept = openableRuns(list.runs);
        setRuns(kept);
        for (const run of kept) live.current.reports.noteVersion(run.versionNumber);
      },
      // A list that cannot be loaded keeps the rows already shown; the next fresh verdict or
      // failed reopening loads it again.
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [serverId, runsToken]);

  if (runs === null || runs.length === 0) return null;
  const shown = expanded ? runs : runs.slice(0, PAST_VERDICTS_SHOWN);
  return (
    <section className="past-verdicts" aria-label="Past verdicts">
      <p className="label past-verdicts__eyebrow">Past verdicts</p>
      <ul className="past-verdicts__list">
        {shown.map((run) => {
          const parts = (
            <>
              <span className="badge">{`v${run.versionNumber}`}</span>
              <span className="past-verdicts__tool">{pastRunTool(run)}</span>
              <span className="past-verdicts__outcome">{pastRunOutcome(run)}</span>
            </>
          );
          return (
            <li key={run.shortId}>
              {runOpens(run) ? (
                <button
                  type="button"
                  className="past-verdicts__row"
                  data-short-id={run.shortId}
                  onClick={() => void reports.openStoredRun(run.shortId)}
                >
                  {parts}
                </button>
              ) : (
                <div className="past-verdicts__row past-verdicts__row--plain">{parts}</div>
              )}
            </li>
          );
        })}
      </ul>
      {!expanded && runs.length > PAST_VERDICTS_SHOWN && (
        <button type="button" className="text-button past-verdicts__more" onClick={() => setExpanded(true)}>
          {`Show all ${runs.length}`}
        </button>
      )}
    </section>
  );
}
