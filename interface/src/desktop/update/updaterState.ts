/// The update flow's state and its reducer. Pure: reads no shell, timer or engine state.

export type UpdaterPhase =
  | { phase: "idle" }
  | { phase: "checking"; manual: boolean }
  | { phase: "downloading"; version: string; manual: boolean }
  | { phase: "ready"; version: string; deferred: boolean }
  | { phase: "installing"; version: string }
  | { phase: "current" }
  | { phase: "failed" };

export type UpdaterAction =
  | { type: "check"; manual: boolean }
  | { type: "none" }
  | { type: "found"; version: string }
  | { type: "downloaded" }
  | { type: "failed" }
  | { type: "install" }
  | { type: "install-failed" }
  | { type: "later" }
  | { type: "dismiss" };

export const INITIAL_UPDATER_PHASE: UpdaterPhase = { phase: "idle" };

/// The next state; every pair the flow does not name leaves the state as it is.
export function updaterStep(state: UpdaterPhase, action: UpdaterAction): UpdaterPhase {
  switch (action.type) {
    case "check":
      // A manual check brings a deferred notice back; an automatic one never does.
      if (state.phase === "ready") return action.manual ? { ...state, deferred: false } : state;
      if (state.phase === "idle" || state.phase === "current" || state.phase === "failed") {
        return { phase: "checking", manual: action.manual };
      }
      return state;
    case "none":
      if (state.phase !== "checking") return state;
      return state.manual ? { phase: "current" } : { phase: "idle" };
    case "found":
      if (state.phase !== "checking") return state;
      return { phase: "downloading", version: action.version, manual: state.manual };
    case "downloaded":
      if (state.phase !== "downloading") return state;
      return { phase: "ready", version: state.version, deferred: false };
    case "failed":
      if (state.phase !== "checking" && state.phase !== "downloading") return state;
      return state.manual ? { phase: "failed" } : { phase: "idle" };
    case "install":
      if (state.phase !== "ready") return state;
      return { phase: "installing", version: state.version };
    case "install-failed":
      if (state.phase !== "installing") return state;
      return { phase: "ready", version: state.version, deferred: false };
    case "later":
      if (state.phase !== "ready") return state;
      return { ...state, deferred: true };
    case "dismiss":
      if (state.phase !== "current" && state.phase !== "failed") return state;
      return { phase: "idle" };
    default:
      return exhaustive(action);
  }
}

function exhaustive(action: never): never {
  throw new Error(`updater: unknown action ${JSON.stringify(action)}`);
}
