/// The shell's derived values: which draft is open, which panel shows and how wide, whether the
/// sidebar is a rail, and the layout variables the notices and the status line read. Pure.

import { inspectorWidthFor } from "../../desktop/prefs";
import { hasUnsentWork, isGoneOnServer } from "../../writing-core/listing";
import type { LocalDocument } from "../../writing-core/records";

/// A narrower window shows the rail and draws the sidebar over the page when opened.
export const SIDEBAR_OVERLAY_BELOW = 900;
/// A narrower window draws the panel slot over the page and hides the inspector handle.
export const PANELS_OVERLAY_BELOW = 1_100;
const WIDE_WINDOW = 1_280;
export const CONFLICT_PANEL_WIDE = 480;
export const CONFLICT_PANEL_NARROW = 360;
export const VERSIONS_PANEL_WIDTH = 360;
export const RAIL_WIDTH = 36;
const NOTICE_INSET = 16;
const DOCKED_PANEL_EDGE = 2;
export const DEFAULT_WINDOW_WIDTH = 1_100;

export const SIDEBAR_COMMAND_WIDTHS = { narrow: 200, default: 232, wide: 400 } as const;
export const INSPECTOR_COMMAND_WIDTHS = { narrow: 320, default: 380, wide: 480 } as const;

/// The listed draft of the desk route, unless it is in Trash or gone from the service: such a
/// desk page counts as no open draft for the inspector and the menu.
export function openDraftOf(documents: readonly LocalDocument[], routeLocalId: string | null): LocalDocument | null {
  if (routeLocalId === null) return null;
  const doc = documents.find((d) => d.localId === routeLocalId);
  if (!doc || doc.deletedAt || isGoneOnServer(doc)) return null;
  return doc;
}

export function conflictDraftOf(open: LocalDocument | null): LocalDocument | null {
  return open !== null && open.syncState === "conflict" && open.conflict !== null ? open : null;
}

export type PanelKind = "conflict" | "versions" | "inspector";

/// A conflict always wins, whatever the preferences say.
export function panelChoice(input: {
  open: LocalDocument | null;
  versionsOpen: boolean;
  inspectorOpen: boolean;
}): PanelKind | null {
  if (conflictDraftOf(input.open) !== null) return "conflict";
  if (input.open === null) return null;
  if (input.versionsOpen) return "versions";
  if (input.inspectorOpen) return "inspector";
  return null;
}

export function inspectorWidth(storedWidth: number, windowWidth: number, preview: number | null): number {
  return preview ?? inspectorWidthFor(storedWidth, windowWidth);
}

export function panelWidth(panel: PanelKind | null, windowWidth: number, inspector: number): number {
  switch (panel) {
    case "inspector":
      return inspector;
    case "conflict":
      return windowWidth >= WIDE_WINDOW ? CONFLICT_PANEL_WIDE : CONFLICT_PANEL_NARROW;
    case "versions":
      return VERSIONS_PANEL_WIDTH;
    default:
      return 0;
  }
}

export function railShown(windowWidth: number, sidebarCollapsed: boolean): boolean {
  return windowWidth < SIDEBAR_OVERLAY_BELOW || sidebarCollapsed;
}

export function panelsOverlay(windowWidth: number): boolean {
  return windowWidth < PANELS_OVERLAY_BELOW;
}

/// Words the service has not confirmed yet, leaving out drafts it no longer has (they never will be).
export function wordsWaiting(waitingToSend: number, documents: readonly LocalDocument[]): boolean {
  return waitingToSend > 0 || documents.some((d) => hasUnsentWork(d) && !isGoneOnServer(d));
}

export interface LayoutInput {
  panel: PanelKind | null;
  panelWidth: number;
  windowWidth: number;
  railShown: boolean;
  sidebarWidth: number;
}

/// The custom properties set on the shell's box, so notices keep clear of the panel and the
/// status line of a panel drawn over the page.
export function layoutVariables(input: LayoutInput): Record<string, string> {
  const overlay = panelsOverlay(input.windowWidth);
  const shown = input.panel !== null;
  const right = NOTICE_INSET + (shown ? input.panelWidth + (overlay ? 0 : DOCKED_PANEL_EDGE) : 0);
  const vars: Record<string, string> = {
    "--notice-right": `${right}px`,
    "--notice-left": `${input.railShown ? RAIL_WIDTH : input.sidebarWidth}px`,
  };
  if (shown && overlay) vars["--panel-overlay-width"] = `${input.panelWidth}px`;
  return vars;
}
