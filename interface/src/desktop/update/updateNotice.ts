/// What the update notice shows for a state. Pure: the app shell draws the notice from it.

import type { UpdaterPhase } from "./updaterState";

export const UPDATE_READY_TEXT = "A new version of Lumeno is ready.";
export const UP_TO_DATE_TEXT = "Lumeno is up to date.";
export const CHECK_FAILED_TEXT = "Lumeno couldn't check for updates. Try again later.";
export const RESTART_LABEL = "Restart to update";
export const RESTARTING_LABEL = "Restarting…";
export const LATER_LABEL = "Later";
export const CLOSE_LABEL = "Close";

export type UpdateNoticeModel =
  /// Offers "Restart to update" ("Restarting…" and disabled while installing) and, unless
  /// installing, "Later". Announced politely.
  | { kind: "ready"; text: string; version: string; installing: boolean }
  /// Offers "Close". An alert is announced assertively and drawn in its alert form.
  | { kind: "said"; text: string; tone: "polite" | "alert" };

/// The notice for `state`, or null. `holdReady` (words still waiting to be sent) hides a ready
/// notice so it never invites a restart mid-sentence; an installation already started stays shown.
export function updateNoticeView(state: UpdaterPhase, holdReady: boolean): UpdateNoticeModel | null {
  switch (state.phase) {
    case "ready":
      if (state.deferred || holdReady) return null;
      return { kind: "ready", text: UPDATE_READY_TEXT, version: state.version, installing: false };
    case "installing":
      return { kind: "ready", text: UPDATE_READY_TEXT, version: state.version, installing: true };
    case "current":
      return { kind: "said", text: UP_TO_DATE_TEXT, tone: "polite" };
    case "failed":
      return { kind: "said", text: CHECK_FAILED_TEXT, tone: "alert" };
    default:
      return null;
  }
}
