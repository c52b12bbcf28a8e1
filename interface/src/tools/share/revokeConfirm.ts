/// The revoke confirmation of the share panel's link rows: which link is asked about and which
/// is being revoked. One revoke at a time. Pure.

export type RevokeConfirm = { asking: number | null; pending: number | null };

export type RevokeConfirmAction =
  | { type: "ask"; linkId: number }
  | { type: "keep" }
  | { type: "revoke"; linkId: number }
  | { type: "revoked" }
  | { type: "reset" }
  | { type: "revoke-failed" };

export const REVOKE_CLOSED: RevokeConfirm = Object.freeze({ asking: null, pending: null });

export function revokeConfirmReducer(state: RevokeConfirm, action: RevokeConfirmAction): RevokeConfirm {
  switch (action.type) {
    case "ask":
      return state.pending !== null ? state : { asking: action.linkId, pending: null };
    case "keep":
      return state.pending !== null ? state : REVOKE_CLOSED;
    case "revoke":
      return state.pending !== null && state.pending !== action.linkId ? state : { asking: action.linkId, pending: action.linkId };
    case "revoked":
    case "reset":
      return REVOKE_CLOSED;
    case "revoke-failed":
      return { asking: state.pending ?? state.asking, pending: null };
    default:
      return exhaustive(action);
  }
}

function exhaustive(action: never): never {
  throw new Error(`revoke confirm: unknown action ${JSON.stringify(action)}`);
}
