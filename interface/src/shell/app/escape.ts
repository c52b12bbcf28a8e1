/// What Escape closes, first match wins, for an event nothing else has handled. Pure.

export type EscapeStep =
  | "close-quick-open"
  | "close-web-notice"
  | "close-overlay-sidebar"
  | "close-versions"
  | "dismissed-report"
  | "close-inspector"
  | null;

export interface EscapeInputs {
  quickOpen: boolean;
  webNotice: boolean;
  overlaySidebar: boolean;
  versionsPanel: boolean;
  inspectorShown: boolean;
  inspectorTab: string | null;
  /// Asks the reports controller to dismiss a shown verdict or report; true when it did.
  dismissReport: () => boolean;
  windowWidth: number;
  panelsOverlayBelow: number;
}

export function escapeStep(input: EscapeInputs): EscapeStep {
  if (input.quickOpen) return "close-quick-open";
  if (input.webNotice) return "close-web-notice";
  if (input.overlaySidebar) return "close-overlay-sidebar";
  if (input.versionsPanel) return "close-versions";
  if (input.inspectorShown && input.inspectorTab === "reports" && input.dismissReport()) return "dismissed-report";
  if (input.inspectorShown && input.windowWidth < input.panelsOverlayBelow) return "close-inspector";
  return null;
}
