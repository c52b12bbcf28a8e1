import { describe, expect, it } from "vitest";

import { localDoc, serverDoc, T0, T1 } from "../../writing-core/testing/fixtures";
import { layoutVariables, openDraftOf, panelChoice, panelWidth, railShown, wordsWaiting } from "./layout";

const conflicted = localDoc({
  localId: "c",
  syncState: "conflict",
  conflict: { server: serverDoc(), mine: { contentJson: { type: "doc", content: [] }, title: "Tide", editedAt: T0 }, preserved: true, conflictVersionId: null, detectedAt: T1 },
});

describe("the open draft", () => {
  const docs = [localDoc({ localId: "a" }), localDoc({ localId: "t", deletedAt: T1 }), localDoc({ localId: "g", serverGoneAt: T1 })];
  it.each([
    ["a listed draft", "a", "a"],
    ["a draft in Trash", "t", null],
    ["a draft gone from the service", "g", null],
    ["a draft not on the desk", "x", null],
    ["no desk route", null, null],
  ])("%s", (_name, routeId, expected) => {
    expect(openDraftOf(docs, routeId)?.localId ?? null).toBe(expected);
  });
});

describe("the panel slot", () => {
  const open = localDoc();
  it.each([
    ["a conflict wins over the preferences", conflicted, true, true, "conflict"],
    ["the versions panel comes before the inspector", open, true, true, "versions"],
    ["the inspector while its preference is on", open, false, true, "inspector"],
    ["nothing without an open draft", null, true, true, null],
    ["nothing with both closed", open, false, false, null],
  ] as const)("%s", (_name, draft, versionsOpen, inspectorOpen, expected) => {
    expect(panelChoice({ open: draft, versionsOpen, inspectorOpen })).toBe(expected);
  });

  it.each([
    ["conflict", 1280, 480],
    ["conflict", 1279, 360],
    ["versions", 1400, 360],
    ["inspector", 1400, 400],
  ] as const)("%s at %i px is %i px wide", (panel, windowWidth, expected) => {
    expect(panelWidth(panel, windowWidth, 400)).toBe(expected);
  });
});

describe("the rail and the layout variables", () => {
  it.each([
    [899, false, true],
    [900, false, false],
    [1200, true, true],
  ])("a %i px window with collapsed=%s shows the rail: %s", (width, collapsed, expected) => {
    expect(railShown(width, collapsed)).toBe(expected);
  });

  it("keeps notices clear of a docked panel, and the status line clear of one drawn over the page", () => {
    expect(layoutVariables({ panel: "conflict", panelWidth: 480, windowWidth: 1300, railShown: false, sidebarWidth: 232 })).toEqual({
      "--notice-right": "498px",
      "--notice-left": "232px",
    });
    expect(layoutVariables({ panel: "conflict", panelWidth: 360, windowWidth: 1000, railShown: false, sidebarWidth: 232 })).toEqual({
      "--notice-right": "376px",
      "--notice-left": "232px",
      "--panel-overlay-width": "360px",
    });
    expect(layoutVariables({ panel: null, panelWidth: 0, windowWidth: 800, railShown: true, sidebarWidth: 232 })).toEqual({
      "--notice-right": "16px",
      "--notice-left": "36px",
    });
  });
});

describe("words waiting", () => {
  it.each([
    ["operations queued", 1, [localDoc()], true],
    ["a draft with unsent words", 0, [localDoc({ dirty: true, syncState: "pending" })], true],
    ["only a gone draft with unsent words", 0, [localDoc({ dirty: true, serverGoneAt: T1 })], false],
    ["everything sent", 0, [localDoc()], false],
  ])("%s", (_name, waiting, docs, expected) => {
    expect(wordsWaiting(waiting, docs)).toBe(expected);
  });
});
