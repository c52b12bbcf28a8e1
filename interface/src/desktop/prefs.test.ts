import { describe, expect, it } from "vitest";

import { DEFAULT_PREFS, coercePrefs, inspectorWidthFor, type Prefs } from "./prefs";

describe("coercePrefs", () => {
  const read = (stored: Record<string, unknown>) => coercePrefs(stored);

  it.each<[string, Record<string, unknown>, Partial<Prefs>]>([
    ["sidebar over the range", { sidebarWidth: 500 }, { sidebarWidth: 400 }],
    ["sidebar under the range", { sidebarWidth: 150 }, { sidebarWidth: 200 }],
    ["sidebar rounded", { sidebarWidth: 231.6 }, { sidebarWidth: 232 }],
    ["sidebar as text", { sidebarWidth: "300" }, { sidebarWidth: 232 }],
    ["sidebar not finite", { sidebarWidth: null }, { sidebarWidth: 232 }],
    ["inspector under the range", { inspectorWidth: 300 }, { inspectorWidth: 320 }],
    ["last open id of 65 characters", { lastOpenLocalId: "x".repeat(65) }, { lastOpenLocalId: null }],
    ["last open id empty", { lastOpenLocalId: "" }, { lastOpenLocalId: null }],
    ["last open id of 64 characters", { lastOpenLocalId: "y".repeat(64) }, { lastOpenLocalId: "y".repeat(64) }],
    ["bounds with width 0", { windowBounds: { x: 1, y: 2, width: 0, height: 5 } }, { windowBounds: null }],
    ["bounds with a text field", { windowBounds: { x: "1", y: 2, width: 3, height: 5 } }, { windowBounds: null }],
    ["bounds valid", { windowBounds: { x: -10, y: 2, width: 3, height: 5 } }, { windowBounds: { x: -10, y: 2, width: 3, height: 5 } }],
    ["expanded with a 0", { expandedProjectIds: [3, 0] }, { expandedProjectIds: [] }],
    ["expanded with a fraction", { expandedProjectIds: [1.5] }, { expandedProjectIds: [] }],
    ["unknown paper", { theme: "blue" }, { theme: "light" }],
    ["sepia paper", { theme: "sepia" }, { theme: "sepia" }],
    ["unknown tab", { inspectorTab: "nope" }, { inspectorTab: "workshop" }],
    ["boolean as text", { gutterOn: "false" }, { gutterOn: true }],
  ])("%s", (_name, stored, expected) => {
    expect(read(stored)).toEqual({ ...DEFAULT_PREFS, ...expected });
  });

  it("keeps the first 200 of 250 valid book ids", () => {
    const ids = Array.from({ length: 250 }, (_, i) => i + 1);
    expect(read({ expandedProjectIds: ids }).expandedProjectIds).toEqual(ids.slice(0, 200));
  });

  it("one bad field leaves the others", () => {
    expect(read({ sidebarWidth: "wide", gutterOn: false, theme: "dark" })).toEqual({
      ...DEFAULT_PREFS,
      gutterOn: false,
      theme: "dark",
    });
  });

  it("drops keys the record does not know", () => {
    expect(read({ sidebarCollapsed: true, legacy: 1 })).not.toHaveProperty("legacy");
  });

  it.each([[null], [[1, 2]], [3], ["prefs"], [undefined]])("gives all defaults for %j", (stored) => {
    expect(coercePrefs(stored)).toEqual(DEFAULT_PREFS);
  });
});

describe("inspectorWidthFor", () => {
  it.each([
    [480, 1100, 360],
    [480, 1280, 480],
    [300, 1279, 320],
    ["x", 1400, 380],
  ])("stored %j in a window %i wide gives %i", (stored, windowWidth, expected) => {
    expect(inspectorWidthFor(stored, windowWidth)).toBe(expected);
  });
});
