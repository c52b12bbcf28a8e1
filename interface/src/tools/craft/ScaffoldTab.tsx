/// The Scaffold tab: the verse form of the open poem, its refrains offered at the caret, and the
/// checklist that grades the draft as the analysis reruns. All state lives in the analysis.

import { useId, type ChangeEvent } from "react";

import { docToText, FormSlug } from "../../contract";
import { craftRegionState, useCraftAnalysisState, type CraftAnalysisState } from "../../editor/analysis";
import { useCapability } from "../../session";
import type { LocalDocument } from "../../writing-core";
import {
  CHECKING_SENTENCE,
  INSERT_NOTE,
  NO_FORM_SENTENCE,
  checklistHidden,
  checkMark,
  refrainActions,
  scaffoldConditionLine,
  scaffoldFlags,
  scaffoldLegend,
  writtenLines,
} from "./scaffoldRules";

export interface ScaffoldTabProps {
  doc: LocalDocument;
  online: boolean;
}

export function ScaffoldTab({ doc, online }: ScaffoldTabProps) {
  const craft = useCraftAnalysisState();
  const capability = useCapability("craft");
  const pickerId = useId();
  const { blocked } = craftRegionState(capability, online);

  const condition = scaffoldConditionLine({
    kind: doc.kind,
    overCap: craft.overCap,
    onService: doc.id !== null && doc.serverRev !== null,
    online,
    capability,
  });
  if (doc.kind === "story") {
    return (
      <div className="scaffold-tab">
        <p className="meta">{condition}</p>
      </div>
    );
  }

  const scaffold = craft.scaffolds?.find((known) => known.slug === craft.formSlug) ?? null;
  const flags = scaffoldFlags(craft.formSlug, scaffold);
  const legend = craft.analysis ? scaffoldLegend(craft.analysis.meterSummary, craft.analysis.rhymeScheme) : null;
  // The lines as the writer has them on this device, not the last text the service took: a
  // refrain goes in as the editor shows its line.
  const actions = flags.showRefrains && scaffold !== null ? refrainActions(scaffold, writtenLines(docToText(doc.contentJson))) : [];
  const actionsBlocked = blocked !== null || !craft.desk.editable;

  const choose = (event: ChangeEvent<HTMLSelectElement>) => {
    const parsed = FormSlug.safeParse(event.target.value);
    void craft.setForm(parsed.success ? parsed.data : null);
  };

  return (
    <div className="scaffold-tab">
      {condition !== null && <p className="meta scaffold-tab__condition">{condition}</p>}
      {legend !== null && <p className="label scaffold-tab__legend">{legend}</p>}
      <div className="field scaffold-tab__picker">
        <label className="label" htmlFor={pickerId}>
          Poem form
        </label>
        <select
          id={pickerId}
          className="select"
          value={craft.formSlug ?? ""}
          disabled={craft.formPending || craft.scaffolds === null || blocked !== null}
          onChange={choose}
        >
          <option value="">No form — free verse</option>
          {flags.unknownFormSlug !== null && <option value={flags.unknownFormSlug}>{flags.unknownFormSlug}</option>}
          {(craft.scaffolds ?? []).map((known) => (
            <option key={known.slug} value={known.slug}>
              {known.name}
            </option>
          ))}
        </select>
        {blocked !== null && <p className="meta">{blocked}</p>}
        {craft.formError !== null && (
          <p className="error-line" role="alert">
            {craft.formError}
          </p>
        )}
      </div>
      {flags.showNoFormLine && <p className="meta scaffold-tab__free">{NO_FORM_SENTENCE}</p>}
      {flags.showNameAndBlurb && scaffold !== null && (
        <div className="scaffold-tab__form">
          <h3 className="scaffold-tab__name">{scaffold.name}</h3>
          <p className="scaffold-tab__blurb">{scaffold.blurb}</p>
        </div>
      )}
      {actions.length > 0 && (
        <div className="scaffold-tab__refrains">
          {actions.map((action) => (
            <div key={action.sourceLine} className="scaffold-tab__refrain">
              <button
                type="button"
                className="btn btn--small"
                disabled={action.insert === null || actionsBlocked}
                onClick={() => {
                  if (action.insert !== null) craft.insertAtCaret(action.insert);
                }}
              >
                {action.label}
              </button>
              {action.disabledReason !== null && <p className="meta">{action.disabledReason}</p>}
            </div>
          ))}
          {blocked !== null && <p className="meta">{blocked}</p>}
          <p className="meta">{INSERT_NOTE}</p>
        </div>
      )}
      {flags.showChecklist && <Checklist craft={craft} />}
    </div>
  );
}

function Checklist({ craft }: { craft: CraftAnalysisState }) {
  if (checklistHidden(craft.checks, craft.analysis !== null, craft.analysing)) return null;
  return (
    <section className="scaffold-checklist" aria-label="Checklist">
      <p className="label">Checklist</p>
      {craft.checks === null ? (
        <p className="meta" aria-busy="true">
          <span className="busy" aria-hidden="true" />
          {CHECKING_SENTENCE}
        </p>
      ) : (
        <ul className="scaffold-checklist__rows">
          {craft.checks.map((check, i) => {
            const mark = checkMark(check.passed);
            return (
              <li key={`${i}:${check.rule}`} className={`check-row check-row--${mark.state}`} data-state={mark.state}>
                <span className="check-row__dot" aria-hidden="true" />
                <span className="check-row__label">{check.label}</span>
                <span className="check-row__word">{mark.word}</span>
                {check.observed !== undefined && <span className="meta check-row__observed">{String(check.observed)}</span>}
                {check.note !== undefined && <p className="meta check-row__note">{check.note}</p>}
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
