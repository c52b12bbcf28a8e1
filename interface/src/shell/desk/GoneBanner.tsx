/// The banner on the desk of a draft the service no longer has: what that means for its words,
/// and the two ways on.

import { useId, useLayoutEffect, useRef } from "react";

import { GONE_TEXT } from "./goneCopy";

export type GoneBannerProps = {
  /// The draft holds words the service never received.
  unsent: boolean;
  /// The draft's conflict is set.
  conflicted: boolean;
  busy: boolean;
  error: string | null;
  /// Asked once on mount: may the banner take focus from where it is now?
  mayTakeFocus: () => boolean;
  onKeep: () => void;
  onClose: () => void;
};

export function GoneBanner({ unsent, conflicted, busy, error, mayTakeFocus, onKeep, onClose }: GoneBannerProps) {
  const headingId = useId();
  const section = useRef<HTMLElement>(null);
  const mayTake = useRef(mayTakeFocus);
  mayTake.current = mayTakeFocus;

  useLayoutEffect(() => {
    if (mayTake.current()) section.current?.focus({ preventScroll: true });
  }, []);

  return (
    <section ref={section} className="banner gone-banner" aria-labelledby={headingId} tabIndex={-1}>
      <h2 id={headingId} className="gone-banner__heading">
        {GONE_TEXT.heading}
      </h2>
      <p>{unsent ? GONE_TEXT.bodyUnsent : GONE_TEXT.bodySent}</p>
      {conflicted && <p>{GONE_TEXT.conflicted}</p>}
      <div className="gone-banner__actions">
        <button type="button" className="btn btn--filled" disabled={busy} onClick={onKeep}>
          {GONE_TEXT.keep}
        </button>
        <button type="button" className="btn" disabled={busy} onClick={onClose}>
          {GONE_TEXT.close}
        </button>
      </div>
      {error !== null && (
        <p className="gone-banner__error" role="alert">
          {error}
        </p>
      )}
    </section>
  );
}
