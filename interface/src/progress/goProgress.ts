/// What the `go-progress` command does with the progress region, for the shell to carry out.

import type { CapabilityState } from "../session/accountState";
import type { ProgressRegionView } from "./regionView";

export const NOTHING_TO_SHOW_YET = "Nothing to show yet — write today and your progress appears here.";

/// Say the polite sentence instead of jumping to a region that draws nothing; else focus it.
export type GoProgressStep = { kind: "say"; text: string } | { kind: "focus" };

export function goProgressStep(view: ProgressRegionView): GoProgressStep {
  return view.kind === "hidden" ? { kind: "say", text: NOTHING_TO_SHOW_YET } : { kind: "focus" };
}

/// The menu item is enabled unless the service does not offer progress to this account.
export function canGoProgress(capability: CapabilityState): boolean {
  return capability !== "absent";
}
