/// The share tab: mint a read-only link to the open draft, see it once, list and revoke the
/// draft's links, and moderate the notes readers leave on the shared page.

import { useId } from "react";

import { useCapability, useDeskApi } from "../../session";
import type { LocalDocument } from "../../writing-core";
import { useDeskTools } from "../desk";
import { LinkRevealView } from "./LinkRevealView";
import { ShareLinkRow } from "./ShareLinkRow";
import { ShareNoteRow } from "./ShareNoteRow";
import { EXPIRY_CHOICES, linksHeading, noteActions, notesHeading } from "./shareRules";
import { useLinkReveal } from "./useLinkReveal";
import { useSharePanel, type SharePanel as SharePanelModel } from "./useSharePanel";

export interface SharePanelProps {
  doc: LocalDocument;
  online: boolean;
}

export function SharePanel({ doc, online }: SharePanelProps) {
  const api = useDeskApi();
  const tools = useDeskTools();
  const reveal = useLinkReveal();
  const share = useCapability("share");
  const shareReports = useCapability("share_reports");
  const model = useSharePanel({
    localId: doc.localId,
    draftId: doc.id,
    online,
    share,
    shareReports,
    api,
    handOver: tools.handOver,
    reveal,
  });
  const { panel, gate, reveal: entry } = model;
  const minting = entry?.status === "minting";

  return (
    <div className="share-panel">
      {entry?.status === "revealed" ? (
        <LinkRevealView entry={entry} onCopy={model.copy} onHide={model.hide} />
      ) : (
        <CreateSection model={model} minting={minting} />
      )}
      <p className="visually-hidden" role="status" aria-live="polite">
        {minting ? "Working…" : entry?.status === "revealed" && entry.copied ? "Copied" : ""}
      </p>
      <p className="visually-hidden" role="status" aria-live="polite">
        {model.announcement}
      </p>
      {panel.status === "unsent" && <p className="meta">This piece hasn't reached Lumeno yet.</p>}
      {panel.status === "error" && <p className="meta">Couldn't load this piece's links just now.</p>}
      {panel.status === "ready" && panel.links.length > 0 && (
        <section className="share-panel__links" aria-label={linksHeading(panel.links)}>
          <p className="label">{linksHeading(panel.links)}</p>
          {panel.summary !== "" && <p className="meta">{panel.summary}</p>}
          {gate.reason !== null && <p className="meta">{gate.reason}</p>}
          <ul className="share-panel__rows">
            {panel.links.map((link) => (
              <ShareLinkRow
                key={link.id}
                link={link}
                gate={gate}
                confirm={model.confirm}
                revokeError={model.revokeError?.linkId === link.id ? model.revokeError.text : null}
                onAsk={model.ask}
                onKeep={model.keep}
                onRevoke={model.revoke}
              />
            ))}
          </ul>
        </section>
      )}
      {panel.status === "ready" && panel.notes.length > 0 && (
        <section className="share-panel__notes" aria-label={notesHeading(panel.notes.length)}>
          <p className="label">{notesHeading(panel.notes.length)}</p>
          {gate.reason !== null && <p className="meta">{gate.reason}</p>}
          <ul className="share-panel__rows">
            {panel.notes.map((note) => {
              const reportedHere = model.reported.has(note.id);
              return (
                <ShareNoteRow
                  key={note.id}
                  note={note}
                  actions={noteActions(note, shareReports, reportedHere)}
                  reportedHere={reportedHere}
                  gate={gate}
                  inFlight={model.noteInFlight}
                  error={model.noteError?.commentId === note.id ? model.noteError.text : null}
                  question={model.question?.commentId === note.id ? model.question : null}
                  onModerate={model.moderate}
                  onOpenQuestion={model.openQuestion}
                  onChooseReason={model.chooseReason}
                  onSubmitReport={model.submitReport}
                  onCloseQuestion={model.closeQuestion}
                  onBlock={model.block}
                />
              );
            })}
          </ul>
        </section>
      )}
    </div>
  );
}

function CreateSection({ model, minting }: { model: SharePanelModel; minting: boolean }) {
  const expiresId = useId();
  const { options, setOptions, gate } = model;
  const locked = !gate.canAct || minting;
  return (
    <section className="share-create" aria-label="Create a share link">
      <p className="share-create__lead">
        A share link opens a read-only page of this piece, pinned to the version as it stands now. Later edits stay on your desk.
      </p>
      <ul className="share-create__facts meta">
        <li>The link is shown once and cannot be recovered — we keep only a fingerprint.</li>
        <li>The page is private by URL and carries noindex: search engines skip it.</li>
        <li>Readers need no account. You can revoke the link at any time.</li>
      </ul>
      <fieldset className="share-create__may">
        <legend className="label">What readers may do</legend>
        <label>
          <input
            type="checkbox"
            checked={options.allowComments}
            disabled={locked}
            onChange={(event) => setOptions({ ...options, allowComments: event.target.checked })}
          />{" "}
          Leave notes on a stanza
        </label>
        <label>
          <input
            type="checkbox"
            checked={options.allowKudos}
            disabled={locked}
            onChange={(event) => setOptions({ ...options, allowKudos: event.target.checked })}
          />{" "}
          Give kudos
        </label>
      </fieldset>
      <div className="field">
        <label className="field__label" htmlFor={expiresId}>
          Expires
        </label>
        <select
          id={expiresId}
          className="select"
          value={options.expiresInDays === null ? "" : String(options.expiresInDays)}
          disabled={locked}
          onChange={(event) => setOptions({ ...options, expiresInDays: event.target.value === "" ? null : Number(event.target.value) })}
        >
          {EXPIRY_CHOICES.map((choice) => (
            <option key={choice.label} value={choice.days === null ? "" : String(choice.days)}>
              {choice.label}
            </option>
          ))}
        </select>
      </div>
      <p className="meta">A link's settings are set when it is made — to change them, revoke it and mint another.</p>
      <div className="share-create__go">
        <button type="button" className="btn btn--filled" disabled={locked} onClick={model.mint}>
          {minting ? (
            <>
              <span className="busy" aria-hidden="true" />
              Minting the link…
            </>
          ) : (
            "Create a share link"
          )}
        </button>
        {gate.reason !== null && <span className="meta">{gate.reason}</span>}
      </div>
      {model.mintError !== null && (
        <p className="error-line" role="alert">
          {model.mintError}
        </p>
      )}
    </section>
  );
}
