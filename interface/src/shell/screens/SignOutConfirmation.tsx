/// The question asked before signing out while words have not reached the service, or while
/// drafts the service deleted stay only on this desk.

import { SYNC_FIRST_FAILED, goneSentence, waitingSentence } from "./signOutWords";

export interface SignOutConfirmationProps {
  readonly waiting: number;
  readonly gone: number;
  /// The flush of "Sync first" is running.
  readonly flushing: boolean;
  readonly flushFailed: boolean;
  readonly onSyncFirst: () => void;
  readonly onSignOut: () => void;
  readonly onCancel: () => void;
}

export function SignOutConfirmation({ waiting, gone, flushing, flushFailed, onSyncFirst, onSignOut, onCancel }: SignOutConfirmationProps) {
  const waitingText = waitingSentence(waiting);
  const goneText = goneSentence(gone);
  return (
    <div className="sign-out-confirmation" role="alert">
      {waitingText === null ? null : <p>{waitingText}</p>}
      {goneText === null ? null : <p>{goneText}</p>}
      {flushFailed ? <p className="error-line">{SYNC_FIRST_FAILED}</p> : null}
      <div className="sign-out-confirmation__actions">
        {waitingText === null ? null : (
          <button type="button" className="btn btn--small" disabled={flushing} aria-busy={flushing} onClick={onSyncFirst}>
            {flushing ? "Sending…" : "Sync first"}
          </button>
        )}
        <button type="button" className="btn btn--small" disabled={flushing} onClick={onSignOut}>
          Sign out anyway
        </button>
        <button type="button" className="text-button" disabled={flushing} onClick={onCancel}>
          Cancel
        </button>
      </div>
    </div>
  );
}
