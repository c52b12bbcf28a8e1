/// Carries out the paper reconciler's effects: adopts a service paper into the local preference
/// and sends a local choice, feeding the send's end back in.

import type { Paper } from "../../contract";
import type { CapabilityState } from "../../session";
import { initialPaperSyncState, paperSyncStep, type PaperSyncAction, type PaperSyncState } from "./paperSync";

export interface PaperSyncPorts {
  /// The paper the page shows now (the local preference `theme`).
  localPaper(): Paper;
  /// Sets the local preference `theme`.
  adopt(paper: Paper): void;
  /// The desk client's preference update with this paper.
  send(paper: Paper): Promise<unknown>;
}

export interface PaperSyncDriver {
  dispatch(action: PaperSyncAction): void;
  readonly state: PaperSyncState;
}

export function createPaperSyncDriver(ports: PaperSyncPorts, online: boolean, capability: CapabilityState): PaperSyncDriver {
  let state = initialPaperSyncState(online, capability);
  const dispatch = (action: PaperSyncAction): void => {
    const step = paperSyncStep(state, action);
    state = step.state;
    const effect = step.effect;
    if (effect === null) return;
    switch (effect.type) {
      case "adopt":
        if (effect.paper !== ports.localPaper()) ports.adopt(effect.paper);
        return;
      case "put":
        ports.send(effect.paper).then(
          () => dispatch({ type: "put_ok", paper: effect.paper }),
          // The local choice stands; the reconciler holds it until the next chance to send.
          () => dispatch({ type: "put_failed", paper: effect.paper }),
        );
        return;
    }
  };
  return {
    dispatch,
    get state() {
      return state;
    },
  };
}
