/// The reports tab of the inspector for the open draft: submit for review, past verdicts,
/// read-aloud, the text reports, and the verdict or report on show.

import { useEffect, useMemo, useRef } from "react";
import { useAccount } from "../../session";
import type { LocalDocument } from "../../writing-core";
import { ReadAloudSection } from "../readAloud/ReadAloudSection";
import { TextReportCard, VerdictCard } from "../verdicts";
import { draftFacts } from "./draftFacts";
import { readAloudGate, reportsCondition } from "./gates";
import { PastVerdicts } from "./PastVerdicts";
import { buildReportRows, READING_LABEL, type ReportRow } from "./reportRows";
import type { ShownVerdict } from "../verdicts";
import { shortWordOf } from "./reviewActions";
import { buildSubmitBlock } from "./submitBlock";
import { focusSubmitCell, SubmitBlockView } from "./SubmitBlockView";
import { useReports } from "./useReports";

export interface ReportsTabProps {
  doc: LocalDocument;
  online: boolean;
}

/// "<word> verdict ready, version N." or "<word> verdict ready."
export function verdictAnnouncement(verdict: ShownVerdict | null): string {
  if (verdict === null) return "";
  const { tool, versionNumber } = verdict.result;
  return `${shortWordOf(tool)} verdict ready${versionNumber === null ? "" : `, version ${versionNumber}`}.`;
}

/// True when the closing card took focus with it (nothing has focus) or focus is still in the tab.
function focusFellFrom(tab: HTMLElement | null): boolean {
  const active = document.activeElement;
  return active === null || active === document.body || (tab !== null && tab.contains(active));
}

/// The reports tab for the open draft; the inspector mounts it with the online flag.
export function ReportsTab({ doc, online }: ReportsTabProps) {
  const reports = useReports();
  const account = useAccount();
  const { state } = reports;
  const accountLoaded = account.account !== null;
  const submitCapability = account.capability("submit_review");
  const readCapability = account.capability("read_aloud");
  const facts = useMemo(() => draftFacts(doc), [doc.id, doc.serverRev, doc.contentJson, doc.syncState]);
  const condition = reportsCondition({ online, accountLoaded, facts });
  const pending = state.pending;

  const block = buildSubmitBlock({
    kind: doc.kind,
    online,
    capability: submitCapability,
    facts,
    pendingSubmit: pending?.kind === "submit" ? pending.toolKey : null,
    otherRunPending: pending !== null && pending.kind !== "submit",
    confirmFor: state.confirmFor,
    accountLoaded,
  });
  const rows = buildReportRows({
    kind: doc.kind,
    online,
    capability: account.capability("reports"),
    pendingReport: pending?.kind === "report" ? pending.reportKey : null,
    busy: reports.busy,
    empty: facts.empty,
  });
  const gate = readAloudGate({ online, capability: readCapability, facts, busy: reports.busy });
  const mayRead = online && readCapability === "available" && facts.onService && !facts.inConflict;

  const root = useRef<HTMLDivElement>(null);
  const shownVerdict = useRef<{ verdict: ShownVerdict; localId: string } | null>(null);
  useEffect(() => {
    const shown = shownVerdict.current;
    shownVerdict.current = state.verdict === null ? null : { verdict: state.verdict, localId: doc.localId };
    if (shown === null || state.verdict !== null || state.report !== null || pending !== null) return;
    // Another draft's slot has no verdict to show: nothing was closed, and the writer's focus
    // (in the page, the sidebar, quick open) is theirs. A key pressed on a submit cell would
    // send a review run they never asked for.
    if (shown.localId !== doc.localId || !focusFellFrom(root.current)) return;
    const gone = shown.verdict;
    // Focus goes back where the verdict came from, so the keyboard does not fall to the page.
    if (gone.stored) {
      // Matched by value, not by selector: a short id is the service's text.
      const rows = root.current?.querySelectorAll<HTMLElement>("[data-short-id]") ?? [];
      [...rows].find((row) => row.dataset.shortId === gone.result.shortId)?.focus();
    } else {
      focusSubmitCell(root.current, gone.result.tool);
    }
  }, [state.verdict, state.report, pending, doc.localId]);

  const reportButtons = (row: ReportRow[]) =>
    row.map((item) => (
      <button
        key={item.key}
        type="button"
        className="btn btn--small reports-tab__report"
        disabled={item.disabled}
        aria-busy={item.label === READING_LABEL || undefined}
        onClick={() => void reports.runReport(item.key)}
      >
        {item.label === READING_LABEL && <span className="busy" aria-hidden="true" />}
        {item.label}
      </button>
    ));
  const firstReason = rows.computed[0]?.reason ?? null;

  return (
    <div className="reports-tab" ref={root}>
      {condition && <p className="meta reports-tab__condition">{condition}</p>}
      {submitCapability === "absent" ? (
        <section className="submit-block" aria-label="Submit for review">
          <p className="meta">Soon</p>
          {/* Without review submission the only run that can fail here is a reading. */}
          {state.error && (
            <p className="error-line submit-block__error" role="alert">
              {state.error}
            </p>
          )}
        </section>
      ) : (
        <SubmitBlockView
          block={block}
          aim={state.aim}
          error={state.error}
          withheld={state.withheld}
          confirmFor={state.confirmFor}
          onSubmit={(toolKey, confirmNotPoem) => void reports.submit(toolKey, confirmNotPoem ? { confirmNotPoem } : {})}
          onAim={reports.setAim}
          onKeepWriting={reports.dismissConfirm}
        />
      )}
      {facts.onService && submitCapability !== "absent" && doc.id !== null && <PastVerdicts key={`past-${doc.id}`} serverId={doc.id} />}
      {doc.id !== null && (
        <ReadAloudSection
          key={`read-${doc.id}`}
          serverId={doc.id}
          capability={readCapability}
          gate={gate}
          mayRead={mayRead}
          syncedText={`${doc.serverRev}:${doc.body}`}
        />
      )}
      <section className="reports-tab__group" aria-label="Reports">
        <p className="label">REPORTS</p>
        <div className="reports-tab__row">{reportButtons(rows.computed)}</div>
        {condition === null && firstReason && <p className="meta reports-tab__reason">{firstReason}</p>}
      </section>
      {rows.ai.length > 0 && (
        <section className="reports-tab__group" aria-label="AI reports">
          <p className="label">AI REPORTS</p>
          <div className="reports-tab__row">{reportButtons(rows.ai)}</div>
          {condition === null && rows.ai[0]?.reason && <p className="meta reports-tab__reason">{rows.ai[0].reason}</p>}
        </section>
      )}
      {rows.aiNote && <p className="meta reports-tab__note">{rows.aiNote}</p>}
      {state.reportError && (
        <p className="error-line error-line--warning reports-tab__error" role="alert">
          {state.reportError}
        </p>
      )}
      <span className="visually-hidden" aria-live="polite">
        {verdictAnnouncement(state.verdict)}
      </span>
      {state.verdict ? (
        <VerdictCard verdict={state.verdict} knownVersion={state.knownVersion} onDismiss={reports.dismissVerdict} />
      ) : (
        state.report && <TextReportCard run={state.report} onDismiss={reports.dismissReport} />
      )}
    </div>
  );
}
