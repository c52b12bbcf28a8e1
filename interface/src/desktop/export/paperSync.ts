/// When to send this device's paper to the service and when to take the service's. Pure: the
/// app shell feeds it what happens and carries out the one effect it returns.

import type { Paper, ServerPreferences } from "../../contract";
import type { CapabilityState } from "../../session";

export interface PaperSyncState {
  /// The last service paper this device has taken into account (adopted, or written from here).
  consumedServer: Paper | null;
  /// The local choice still to be sent.
  pending: Paper | null;
  /// A choice whose sending failed; not retried until something changes.
  failed: Paper | null;
  inFlight: Paper | null;
  /// How many reads still showing the previous service paper are to be ignored (0 or 1).
  staleGrace: number;
  staleServer: Paper | null;
  online: boolean;
  /// The `preferences` capability.
  capability: CapabilityState;
}

export type PaperSyncAction =
  | { type: "choice"; paper: Paper }
  | { type: "put_ok"; paper: Paper }
  | { type: "put_failed"; paper: Paper }
  | { type: "account_read"; row: ServerPreferences | null; capability: CapabilityState; local: Paper }
  | { type: "connection"; online: boolean }
  | { type: "capability"; capability: CapabilityState }
  | { type: "signed_out" };

export type PaperSyncEffect = { type: "put"; paper: Paper } | { type: "adopt"; paper: Paper };

export interface PaperSyncStep {
  state: PaperSyncState;
  effect: PaperSyncEffect | null;
}

export function initialPaperSyncState(online: boolean, capability: CapabilityState): PaperSyncState {
  return { consumedServer: null, pending: null, failed: null, inFlight: null, staleGrace: 0, staleServer: null, online, capability };
}

/// Sends `pending` when nothing is in flight, the writer is online, the capability is available
/// and it is not the choice that just failed.
function trySend(state: PaperSyncState): PaperSyncStep {
  const { pending } = state;
  if (pending === null || state.inFlight !== null || !state.online || state.capability !== "available" || pending === state.failed) {
    return { state, effect: null };
  }
  return { state: { ...state, inFlight: pending }, effect: { type: "put", paper: pending } };
}

const unchanged = (state: PaperSyncState): PaperSyncStep => ({ state, effect: null });

function accountRead(state: PaperSyncState, row: ServerPreferences | null, local: Paper): PaperSyncStep {
  if (state.pending !== null) return trySend(state);
  if (row === null || state.capability !== "available") return unchanged(state);
  if (row.updatedAt === null) {
    // The service has never stored a paper: this device's choice becomes the first one.
    if (local !== row.paper && local !== state.consumedServer) return trySend({ ...state, pending: local });
    return unchanged(state);
  }
  if (row.paper === state.consumedServer) return unchanged(state);
  if (state.staleGrace > 0 && row.paper === state.staleServer) {
    // A read that left the service before this device's own write landed.
    return unchanged({ ...state, staleGrace: state.staleGrace - 1, staleServer: null });
  }
  return { state: { ...state, consumedServer: row.paper }, effect: { type: "adopt", paper: row.paper } };
}

export function paperSyncStep(state: PaperSyncState, action: PaperSyncAction): PaperSyncStep {
  switch (action.type) {
    case "choice":
      return trySend({ ...state, pending: action.paper, failed: null });
    case "put_ok": {
      const next: PaperSyncState = {
        ...state,
        pending: state.pending === action.paper ? null : state.pending,
        consumedServer: action.paper,
        failed: null,
        inFlight: state.inFlight === action.paper ? null : state.inFlight,
        staleServer: state.consumedServer,
        staleGrace: 1,
      };
      return next.pending !== null ? trySend(next) : unchanged(next);
    }
    case "put_failed":
      return unchanged({ ...state, failed: action.paper, inFlight: state.inFlight === action.paper ? null : state.inFlight });
    case "account_read":
      return accountRead({ ...state, capability: action.capability, failed: null }, action.row, action.local);
    case "connection":
      return trySend({ ...state, online: action.online, failed: action.online ? null : state.failed });
    case "capability":
      return trySend({ ...state, capability: action.capability, failed: null });
    case "signed_out":
      return unchanged({ ...state, pending: null, failed: null, inFlight: null, consumedServer: null, staleServer: null, staleGrace: 0 });
  }
}
