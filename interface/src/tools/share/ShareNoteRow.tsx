/// One reader's note on a share page, with hide, report and block, and the report question.

import { useEffect, useId, useRef, type KeyboardEvent } from "react";

import type { ShareComment } from "../../contract";
import {
  noteMuted,
  noteStateLines,
  REPORT_REASONS,
  shareDate,
  type NoteActions,
  type ReportReason,
  type ShareGate,
} from "./shareRules";
import type { ReportQuestion } from "./useSharePanel";

export interface ShareNoteRowProps {
  note: ShareComment;
  actions: NoteActions;
  reportedHere: boolean;
  gate: ShareGate;
  /// The note whose action is in flight in this panel, or null.
  inFlight: number | null;
  error: string | null;
  /// The report question when it is open for this note.
  question: ReportQuestion | null;
  onModerate: (note: ShareComment) => void;
  onOpenQuestion: (note: ShareComment) => void;
  onChooseReason: (reason: ReportReason | null) => void;
  onSubmitReport: () => void;
  onCloseQuestion: () => void;
  onBlock: (note: ShareComment) => void;
}

function focusLost(): boolean {
  const active = document.activeElement;
  return active === null || active === document.body;
}

export function ShareNoteRow(props: ShareNoteRowProps) {
  const { note, actions, reportedHere, gate, inFlight, error, question } = props;
  const busy = inFlight === note.id;
  const anyInFlight = inFlight !== null;
  const questionOpen = question !== null;
  const row = useRef<HTMLLIElement>(null);
  const reportButton = useRef<HTMLButtonElement>(null);
  const questionGroup = useRef<HTMLDivElement>(null);
  const wasOpen = useRef(questionOpen);
  const questionTextId = useId();
  const reasonName = useId();
  const reasonsLabelId = useId();
  const actionsLocked = !gate.canAct || busy || !actions.reportsReady;

  useEffect(() => {
    if (questionOpen && !wasOpen.current) questionGroup.current?.focus();
    if (!questionOpen && wasOpen.current && !anyInFlight && focusLost()) {
      const enabled = Array.from(row.current?.querySelectorAll<HTMLButtonElement>(".share-note__actions button") ?? []).find(
        (button) => !button.disabled,
      );
      const report = reportButton.current !== null && !reportButton.current.disabled ? reportButton.current : null;
      (report ?? enabled ?? row.current)?.focus();
    }
    wasOpen.current = questionOpen;
  }, [questionOpen, anyInFlight]);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Escape" && questionOpen && !anyInFlight) {
      event.stopPropagation();
      props.onCloseQuestion();
    }
  };

  const foot = `${note.authorName} · ${shareDate(note.createdAt)}${note.hidden ? " · hidden from the page" : ""}`;

  return (
    <li
      ref={row}
      className={noteMuted(note, reportedHere) ? "share-note share-note--muted" : "share-note"}
      tabIndex={-1}
      onKeyDown={onKeyDown}
    >
      {note.anchorText !== "" && <blockquote className="share-note__anchor">{note.anchorText}</blockquote>}
      <p className="share-note__body">{note.bodyText}</p>
      <p className="meta share-note__foot">{foot}</p>
      <div className="share-note__actions">
        {actions.moderate && (
          <button type="button" className="text-button" disabled={!gate.canAct || busy} onClick={() => props.onModerate(note)}>
            {note.hidden ? "Show again" : "Hide"}
          </button>
        )}
        {actions.report && !questionOpen && (
          <button
            ref={reportButton}
            type="button"
            className="text-button"
            disabled={actionsLocked}
            onClick={() => props.onOpenQuestion(note)}
          >
            Report
          </button>
        )}
        {actions.block !== null && (
          <button type="button" className="text-button" disabled={actionsLocked} onClick={() => props.onBlock(note)}>
            {actions.block === "block" ? "Block this reader" : "Unblock"}
          </button>
        )}
      </div>
      {noteStateLines(note, reportedHere).map((line) => (
        <p key={line} className="meta share-note__state">
          {line}
        </p>
      ))}
      {question !== null && (
        <div ref={questionGroup} className="share-note__question" role="group" aria-labelledby={questionTextId} tabIndex={-1}>
          <p id={questionTextId}>Report this note to Lumeno? It leaves the page while we look.</p>
          <fieldset className="share-note__reasons" role="radiogroup" aria-labelledby={reasonsLabelId}>
            <legend id={reasonsLabelId} className="label">
              Why <span className="field__optional">(optional)</span>
            </legend>
            {REPORT_REASONS.map(({ reason, label }) => (
              <label key={reason} className="share-note__reason">
                <input
                  type="radio"
                  name={reasonName}
                  value={reason}
                  checked={question.reason === reason}
                  disabled={busy}
                  onChange={() => props.onChooseReason(reason)}
                />{" "}
                {label}
              </label>
            ))}
          </fieldset>
          <button type="button" className="btn btn--small" disabled={!gate.canAct || busy} onClick={props.onSubmitReport}>
            {busy ? "Reporting…" : "Report it"}
          </button>
          <button type="button" className="btn btn--small" disabled={busy} onClick={props.onCloseQuestion}>
            Cancel
          </button>
        </div>
      )}
      {error !== null && (
        <p className="error-line" role="alert">
          {error}
        </p>
      )}
    </li>
  );
}
