/// The notice of the update flow: an update ready to install, or the answer to a check the
/// writer asked for.

import { CLOSE_LABEL, LATER_LABEL, RESTART_LABEL, RESTARTING_LABEL, type UpdateNoticeModel } from "../../desktop/update";

export interface UpdateNoticeProps {
  readonly view: UpdateNoticeModel;
  readonly onRestart: () => void;
  readonly onLater: () => void;
  readonly onClose: () => void;
}

export function UpdateNotice({ view, onRestart, onLater, onClose }: UpdateNoticeProps) {
  const alert = view.kind === "said" && view.tone === "alert";
  return (
    <div className={alert ? "notice notice--alert" : "notice"} role={alert ? "alert" : "status"}>
      <span className="notice__text">{view.text}</span>
      {view.kind === "ready" ? (
        <>
          <button type="button" className="text-button" disabled={view.installing} onClick={onRestart}>
            {view.installing ? RESTARTING_LABEL : RESTART_LABEL}
          </button>
          {!view.installing && (
            <button type="button" className="text-button" onClick={onLater}>
              {LATER_LABEL}
            </button>
          )}
        </>
      ) : (
        <button type="button" className="text-button" onClick={onClose}>
          {CLOSE_LABEL}
        </button>
      )}
    </div>
  );
}
