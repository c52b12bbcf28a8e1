/// The versions the service keeps of the open draft: pin a new one, restore or compare an older
/// one, take back a version's title. Shown inside the inspector or as the side panel
/// "Version history".

import { useId } from "react";
import type { LocalDocument } from "../../writing-core";
import type { TitleCoordination } from "../../screen-kit/shellContext";
import { CompareView } from "./CompareView";
import { offerStands, titlesDiffer } from "./titleQueries";
import { useVersionsPanel, type Say, type VersionsPanelModel } from "./useVersionsPanel";
import { PIN_LABEL_MAX, shownTitle, versionRows } from "./versionRules";
import { VersionRowView } from "./VersionRowView";

export interface VersionsPanelProps {
  doc: LocalDocument;
  embedded?: boolean;
  onClose?: () => void;
  onSay: Say;
  titles: TitleCoordination | null;
}

export function VersionsPanel({ doc, embedded = false, onClose, onSay, titles }: VersionsPanelProps) {
  const model = useVersionsPanel(doc, onSay, titles);
  const content = model.compare ? <Compare doc={doc} model={model} /> : <ListView doc={doc} model={model} titles={titles} />;
  if (embedded) return <div className="versions-panel">{content}</div>;
  return (
    <section className="side-panel versions-panel" aria-label="Version history">
      <header className="versions-panel__head">
        <h2 className="versions-panel__title">History</h2>
        <button type="button" className="text-button" onClick={onClose}>
          Close
        </button>
      </header>
      {content}
    </section>
  );
}

function Compare({ doc, model }: { doc: LocalDocument; model: VersionsPanelModel }) {
  const compare = model.compare!;
  const restoring = model.ops.restores.has(doc.localId);
  return (
    <CompareView
      title={doc.title}
      before={compare.before}
      after={compare.after}
      beforeBody={compare.beforeBody}
      afterBody={compare.afterBody}
      scores={model.scores}
      canRestore={model.gate.canWrite}
      restoreReason={model.gate.reason}
      restoring={restoring}
      onRestore={() => model.restore(compare.before)}
      onBack={model.closeCompare}
      failed={compare.failed}
    />
  );
}

function ListView({ doc, model, titles }: { doc: LocalDocument; model: VersionsPanelModel; titles: TitleCoordination | null }) {
  const labelId = useId();
  const { gate, list } = model;
  const pinning = model.ops.pins.has(doc.localId);
  const offer = titles?.offers.get(doc.localId);
  const offerLine = offerStands(offer, doc) ? `The title hasn’t changed: v${offer.versionNumber} was called “${shownTitle(offer.title)}”.` : null;
  const fieldEditable = titles?.field?.localId === doc.localId && titles.field.editable;
  const rows = list.phase === "ready" ? versionRows(list.versions) : [];

  return (
    <div className="versions">
      {offerLine && (
        <>
          <p className="visually-hidden" aria-live="polite">
            {offerLine}
          </p>
          <div className="versions__offer">
            <p>{offerLine}</p>
            <button type="button" className="btn btn--small" disabled={!model.canTakeTitle} onClick={() => model.takeTitle(offer!.title, true)}>
              Use this title too
            </button>
            <button type="button" className="text-button" onClick={() => titles?.offer(doc.localId, null)}>
              Keep the current title
            </button>
          </div>
        </>
      )}
      <section className="versions__pin" aria-label="Pin version">
        <label className="field__label" htmlFor={labelId}>
          Label <span className="meta">(optional)</span>
        </label>
        <input
          id={labelId}
          className="versions__label"
          type="text"
          maxLength={PIN_LABEL_MAX}
          placeholder="e.g., Before the workshop edit"
          value={model.label}
          disabled={!gate.canWrite}
          onChange={(event) => model.setLabel(event.target.value)}
        />
        <div className="versions__pin-row">
          <button type="button" className="btn btn--small" disabled={!gate.canWrite || pinning} onClick={model.pin}>
            {pinning ? "Pinning…" : "Pin version"}
          </button>
          {gate.reason && <span className="meta">{gate.reason}</span>}
        </div>
      </section>
      {model.error && (
        <p className="error-line" role="alert">
          {model.error}
        </p>
      )}
      <p className="meta">Restoring keeps the text on your desk as a version first. Nothing is lost.</p>
      {list.phase === "loading" && <p className="meta">Looking up this poem's history…</p>}
      {list.phase === "error" && <p className="meta">Couldn't load history just now.</p>}
      {list.phase === "unsent" && <p className="meta">This poem hasn't reached Lumeno yet.</p>}
      {list.phase === "ready" && rows.length === 0 && doc.syncState !== "conflict" && fieldEditable && (
        <div className="versions__empty">
          <p>The draft saves as you type. A version is something else: a copy of the draft taken at a particular moment.</p>
          <p>Lumeno also keeps one when you submit the draft for review.</p>
        </div>
      )}
      {rows.length > 0 && (
        <ul className="versions__rows">
          {rows.map((row) => (
            <VersionRowView
              key={row.version.id}
              row={row}
              draftTitle={doc.title}
              titleDiffers={titlesDiffer(row.version.title, doc.title)}
              runs={model.runs}
              gate={gate}
              restoring={model.ops.restores.get(doc.localId) ?? null}
              canTakeTitle={model.canTakeTitle}
              onCompare={model.openCompare}
              onRestore={model.restore}
              onTakeTitle={(title) => model.takeTitle(title, false)}
              onOpenRun={model.openRun}
            />
          ))}
        </ul>
      )}
    </div>
  );
}
