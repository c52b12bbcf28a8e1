import { describe, expect, it } from "vitest";

import { escapeStep, type EscapeInputs } from "./escape";
import { draftToReopen } from "./useReopenLastDraft";

const nothingOpen: EscapeInputs = {
  quickOpen: false,
  webNotice: false,
  overlaySidebar: false,
  versionsPanel: false,
  inspectorShown: false,
  inspectorTab: null,
  dismissReport: () => false,
  windowWidth: 1000,
  panelsOverlayBelow: 1100,
};

describe("Escape", () => {
  it.each<[string, Partial<EscapeInputs>, ReturnType<typeof escapeStep>]>([
    ["quick open first", { quickOpen: true, webNotice: true, overlaySidebar: true, versionsPanel: true }, "close-quick-open"],
    ["then the web notice", { webNotice: true, overlaySidebar: true }, "close-web-notice"],
    ["then the overlay sidebar", { overlaySidebar: true, versionsPanel: true }, "close-overlay-sidebar"],
    ["then the versions panel", { versionsPanel: true, inspectorShown: true }, "close-versions"],
    ["a shown report on the reports tab", { inspectorShown: true, inspectorTab: "reports", dismissReport: () => true }, "dismissed-report"],
    ["the inspector over the page", { inspectorShown: true, inspectorTab: "reports" }, "close-inspector"],
    ["a docked inspector stays", { inspectorShown: true, windowWidth: 1100 }, null],
    ["nothing open", {}, null],
  ])("%s", (_name, over, expected) => {
    expect(escapeStep({ ...nothingOpen, ...over })).toBe(expected);
  });
});

describe("reopening the last draft", () => {
  it.each([
    ["the last draft still on the desk", "d1", null, ["d1"], "d1"],
    ["a draft no longer on the desk", "d1", null, ["d2"], null],
    ["a desk route already open", "d1", "d2", ["d1", "d2"], null],
    ["no last draft", null, null, ["d1"], null],
  ])("%s", (_name, last, route, ids, expected) => {
    expect(draftToReopen({ lastOpenLocalId: last, routeLocalId: route, documentIds: ids })).toBe(expected);
  });
});
