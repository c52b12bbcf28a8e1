/// The passage-note control as the status line carries it when there is no room beside the
/// selection.

import { useId } from "react";
import { useOverlayOpen } from "../../screen-kit";

export interface PassageDockProps {
  label: string;
  disabledReason: string | null;
  busy?: boolean;
  onRequest: () => void;
}

export function PassageDock({ label, disabledReason, busy = false, onRequest }: PassageDockProps) {
  const covered = useOverlayOpen();
  const reasonId = useId();
  if (covered) return null;
  return (
    <span className="passage-dock">
      <button
        type="button"
        className="text-button passage-dock__button"
        disabled={disabledReason !== null}
        aria-busy={busy || undefined}
        aria-describedby={disabledReason !== null ? reasonId : undefined}
        onClick={onRequest}
      >
        {busy && <span className="busy" aria-hidden="true" />}
        {label}
      </button>
      {disabledReason !== null && (
        <span id={reasonId} className="passage-dock__reason">
          {disabledReason}
        </span>
      )}
    </span>
  );
}
