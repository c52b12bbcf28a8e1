/// The writer's local preferences record and the rules that turn whatever the preferences file
/// holds into a valid record. Pure: reads no host, no engine.

export type Paper = "light" | "dark" | "sepia";
export const PAPERS: readonly Paper[] = ["light", "dark", "sepia"];

export type InspectorTabId = "workshop" | "reports" | "craft" | "scaffold" | "revisions" | "share";
export const INSPECTOR_TABS: readonly InspectorTabId[] = ["workshop", "reports", "craft", "scaffold", "revisions", "share"];

export type CraftSubTab = "rhymes" | "devices";

/// The window's outer top-left position and inner size, in physical pixels.
export interface WindowBounds {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface Prefs {
  sidebarWidth: number;
  sidebarCollapsed: boolean;
  theme: Paper;
  lastOpenLocalId: string | null;
  windowBounds: WindowBounds | null;
  inspectorOpen: boolean;
  inspectorTab: InspectorTabId;
  inspectorWidth: number;
  gutterOn: boolean;
  rhymeColours: boolean;
  craftSubTab: CraftSubTab;
  expandedProjectIds: number[];
  autoCheckUpdates: boolean;
}

export const SIDEBAR_WIDTH_DEFAULT = 232;
const SIDEBAR_WIDTH_MIN = 200;
const SIDEBAR_WIDTH_MAX = 400;
export const INSPECTOR_WIDTH_DEFAULT = 380;
const INSPECTOR_WIDTH_MIN = 320;
const INSPECTOR_WIDTH_MAX = 480;
/// Below this window width the inspector would crowd the writing column, so it is held narrower.
const INSPECTOR_CROWDED_WINDOW = 1280;
const INSPECTOR_CROWDED_MAX = 360;
const LAST_OPEN_ID_MAX = 64;
const EXPANDED_PROJECTS_MAX = 200;

export const DEFAULT_PREFS: Readonly<Prefs> = Object.freeze({
  sidebarWidth: SIDEBAR_WIDTH_DEFAULT,
  sidebarCollapsed: false,
  theme: "light",
  lastOpenLocalId: null,
  windowBounds: null,
  inspectorOpen: false,
  inspectorTab: "workshop",
  inspectorWidth: INSPECTOR_WIDTH_DEFAULT,
  gutterOn: true,
  rhymeColours: true,
  craftSubTab: "rhymes",
  expandedProjectIds: [],
  autoCheckUpdates: true,
});

function clampWidth(value: unknown, min: number, max: number, fallback: number): number {
  if (typeof value !== "number" || !Number.isFinite(value)) return fallback;
  return Math.min(max, Math.max(min, Math.round(value)));
}

export function clampSidebarWidth(value: unknown): number {
  return clampWidth(value, SIDEBAR_WIDTH_MIN, SIDEBAR_WIDTH_MAX, SIDEBAR_WIDTH_DEFAULT);
}

export function clampInspectorWidth(value: unknown): number {
  return clampWidth(value, INSPECTOR_WIDTH_MIN, INSPECTOR_WIDTH_MAX, INSPECTOR_WIDTH_DEFAULT);
}

/// The inspector width to lay out with; the stored preference is left as it is.
export function inspectorWidthFor(storedWidth: unknown, windowWidth: number): number {
  const width = clampInspectorWidth(storedWidth);
  return windowWidth < INSPECTOR_CROWDED_WINDOW ? Math.min(width, INSPECTOR_CROWDED_MAX) : width;
}

function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

export function coerceWindowBounds(value: unknown): WindowBounds | null {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const { x, y, width, height } = value as Record<string, unknown>;
  if (!isFiniteNumber(x) || !isFiniteNumber(y) || !isFiniteNumber(width) || !isFiniteNumber(height)) return null;
  if (width <= 0 || height <= 0) return null;
  return { x, y, width, height };
}

function oneOf<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return typeof value === "string" && (allowed as readonly string[]).includes(value) ? (value as T) : fallback;
}

function bool(value: unknown, fallback: boolean): boolean {
  return typeof value === "boolean" ? value : fallback;
}

function coerceLastOpenId(value: unknown): string | null {
  return typeof value === "string" && value.length >= 1 && value.length <= LAST_OPEN_ID_MAX ? value : null;
}

function coerceExpandedProjects(value: unknown): number[] {
  if (!Array.isArray(value)) return [];
  if (!value.every((id) => Number.isInteger(id) && (id as number) >= 1)) return [];
  return (value as number[]).slice(0, EXPANDED_PROJECTS_MAX);
}

/// Reads a stored preferences value field by field: a missing or invalid field takes its default,
/// unknown keys are dropped, and anything that is not an object gives all defaults.
export function coercePrefs(stored: unknown): Prefs {
  if (typeof stored !== "object" || stored === null || Array.isArray(stored)) {
    return { ...DEFAULT_PREFS, expandedProjectIds: [] };
  }
  const s = stored as Record<string, unknown>;
  const d = DEFAULT_PREFS;
  return {
    sidebarWidth: clampSidebarWidth(s.sidebarWidth),
    sidebarCollapsed: bool(s.sidebarCollapsed, d.sidebarCollapsed),
    theme: oneOf(s.theme, PAPERS, d.theme),
    lastOpenLocalId: coerceLastOpenId(s.lastOpenLocalId),
    windowBounds: coerceWindowBounds(s.windowBounds),
    inspectorOpen: bool(s.inspectorOpen, d.inspectorOpen),
    inspectorTab: oneOf(s.inspectorTab, INSPECTOR_TABS, d.inspectorTab),
    inspectorWidth: clampInspectorWidth(s.inspectorWidth),
    gutterOn: bool(s.gutterOn, d.gutterOn),
    rhymeColours: bool(s.rhymeColours, d.rhymeColours),
    craftSubTab: oneOf(s.craftSubTab, ["rhymes", "devices"] as const, d.craftSubTab),
    expandedProjectIds: coerceExpandedProjects(s.expandedProjectIds),
    autoCheckUpdates: bool(s.autoCheckUpdates, d.autoCheckUpdates),
  };
}
