/// The writer's-arc region of the library home: what an arc is, whether one can be written now,
/// the ask button, the last refusal and the reports already written.

import { useEffect, useId, useRef } from "react";
import type { ArcReport } from "../../contract";
import { jumpToRegion } from "../regionFocus";
import { ArcReportList } from "./ArcReportList";
import type { ArcView } from "./arcState";
import { ASK_ANYWAY, eligibleLine, METHOD_LINE, notEnoughLine, type DateFormat } from "./arcWords";

const INTRO =
  "A report written from the results you already have and the conversations you had on them: what keeps coming back across your pieces, where scores have moved, and where the record shows nothing yet. It reads your own results and those conversations — nothing else.";

export interface ArcRegionProps {
  view: ArcView;
  /// The overview's reports; none without an overview.
  reports: readonly ArcReport[];
  pending: boolean;
  /// The shell's arc refusal.
  refusal: string | null;
  /// "Needs a connection" while offline or while the capability is unknown.
  inertReason: string | null;
  /// The shell's ask.
  onAsk(): void;
  onOpenReport(id: number): void;
  /// The shell's region-focus token while it names this region; each new token is a new jump.
  focusToken: number | null;
  format?: DateFormat;
}

export function ArcRegion({ view, reports, pending, refusal, inertReason, onAsk, onOpenReport, focusToken, format }: ArcRegionProps) {
  const headingId = useId();
  const regionRef = useRef<HTMLElement>(null);
  const refusalRef = useRef<HTMLParagraphElement>(null);

  useEffect(() => {
    if (focusToken !== null && regionRef.current) jumpToRegion(regionRef.current);
  }, [focusToken]);

  useEffect(() => {
    if (refusal) refusalRef.current?.focus();
  }, [refusal]);

  return (
    <section ref={regionRef} tabIndex={-1} className="arc-region" aria-labelledby={headingId}>
      <h2 id={headingId}>Your writing arc</h2>
      <p className="meta">{INTRO}</p>
      <AskPanel view={view} pending={pending} inertReason={inertReason} onAsk={onAsk} format={format} />
      {refusal ? (
        <p ref={refusalRef} className="error-line" role="alert" tabIndex={-1}>
          {refusal}
        </p>
      ) : null}
      {view.kind !== "soon" && <p className="meta">{METHOD_LINE}</p>}
      {view.kind !== "soon" && view.kind !== "unread" && <ArcReportList reports={reports} onOpen={onOpenReport} format={format} />}
    </section>
  );
}

interface AskPanelProps {
  view: ArcView;
  pending: boolean;
  inertReason: string | null;
  onAsk(): void;
  format?: DateFormat;
}

function AskPanel({ view, pending, inertReason, onAsk, format }: AskPanelProps) {
  switch (view.kind) {
    case "unread":
      return null;
    case "soon":
      return <p className="meta">Soon</p>;
    case "noOverview":
      return (
        <div className="card arc-ask">
          <h3>Couldn't count just now</h3>
          <p>{ASK_ANYWAY}</p>
          <p className="meta">{view.reason}</p>
        </div>
      );
    case "notEnough":
      return (
        <div className="card arc-ask">
          <h3>Not enough on record yet</h3>
          <p>{notEnoughLine(view.eligibility)}</p>
        </div>
      );
    case "eligible":
      return (
        <div className="card arc-ask">
          <h3>Enough on record</h3>
          <p>{eligibleLine(view.eligibility, format)}</p>
          <AskButton pending={pending} inertReason={inertReason} onAsk={onAsk} />
        </div>
      );
    case "countsUnavailable":
      return (
        <div className="card arc-ask">
          <h3>Couldn't count just now</h3>
          <p>{ASK_ANYWAY}</p>
          <AskButton pending={pending} inertReason={inertReason} onAsk={onAsk} />
        </div>
      );
  }
}

function AskButton({ pending, inertReason, onAsk }: { pending: boolean; inertReason: string | null; onAsk(): void }) {
  // Marked disabled rather than disabled, so the button keeps its place in the focus order while
  // a request runs and focus is not thrown back to the page.
  const inert = pending || inertReason !== null;
  return (
    <div className="arc-ask__action">
      <button
        type="button"
        className="btn btn--filled"
        aria-disabled={inert}
        onClick={() => {
          if (!inert) onAsk();
        }}
      >
        {pending ? (
          <>
            <span className="busy" aria-hidden="true" /> Writing your arc…
          </>
        ) : (
          "Write my arc"
        )}
      </button>
      {inertReason !== null && <span className="meta">{inertReason}</span>}
    </div>
  );
}
