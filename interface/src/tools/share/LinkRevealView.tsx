/// The one showing of a freshly minted share link, with its copy and hide buttons.

import { useId } from "react";

import type { LinkRevealEntry } from "./linkReveal";
import { COPY_FAILED } from "./shareRules";

export interface LinkRevealViewProps {
  entry: Extract<LinkRevealEntry, { status: "revealed" }>;
  onCopy: () => void;
  onHide: () => void;
}

export function LinkRevealView({ entry, onCopy, onHide }: LinkRevealViewProps) {
  const fieldId = useId();
  return (
    <section className="link-reveal" aria-label="Copy this now">
      <p className="label">Copy this now</p>
      <p className="link-reveal__lead">
        This is the only time the link is shown. We store only a fingerprint of it, so it cannot be looked up again — if you
        lose it, revoke this link and mint another.
      </p>
      <label className="field__label" htmlFor={fieldId}>
        Share link
      </label>
      <textarea
        id={fieldId}
        className="field__input link-reveal__link"
        readOnly
        rows={2}
        value={entry.link}
        onFocus={(event) => event.currentTarget.select()}
      />
      <div className="link-reveal__actions">
        <button type="button" className="btn btn--small btn--filled" onClick={onCopy}>
          {entry.copied ? "Copied" : "Copy link"}
        </button>
        <button type="button" className="btn btn--small" onClick={onHide}>
          I have it — hide the link
        </button>
      </div>
      {entry.copyFailed && (
        <p className="error-line" role="alert">
          {COPY_FAILED}
        </p>
      )}
    </section>
  );
}
