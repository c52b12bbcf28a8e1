import { describe, expect, it } from "vitest";

import { MenuState } from "../../desktop/menu";
import type { CapabilityState } from "../../session/accountState";
import { localDoc, T1 } from "../../writing-core/testing/fixtures";
import { READ_AGAIN_LABEL, shellMenuState, type MenuStateInputs } from "./menuState";

function inputs(over: Partial<MenuStateInputs> = {}, caps: Record<string, CapabilityState> = {}): MenuStateInputs {
  return {
    theme: "light",
    open: localDoc(),
    inspectorShown: false,
    capability: (word) => caps[word] ?? "available",
    online: true,
    gutterOn: true,
    rhymeColours: false,
    desk: { editable: true, hasCells: true },
    reviewCells: { rate: true, check: false, analyze: true },
    readAloud: { changed: false, enabled: true },
    revisionsReady: true,
    exportAllowed: true,
    exporting: false,
    trashBusy: false,
    trashServed: true,
    autoCheckUpdates: true,
    ...over,
  };
}

describe("the menu state", () => {
  it("describes an open poem and always passes the menu's own schema", () => {
    const state = shellMenuState(inputs());
    expect(MenuState.parse(state)).toEqual(state);
    expect(state).toMatchObject({
      hasOpenDocument: true,
      openDocumentArchived: false,
      sceneBreak: false,
      submitReview: {
        rate: { label: "Rate this draft", enabled: true },
        check: { label: "Check this draft", enabled: false },
        analyze: { label: "Analyze this draft", enabled: true },
      },
      readAloud: { label: "Read aloud", enabled: true },
      gutter: { on: true, enabled: true, rhymeColours: { on: false, enabled: true }, scansionLine: true },
      newItems: { newPoem: true, newStory: true, newProject: true },
      pinVersion: true,
      exportPiece: true,
      deletePiece: true,
      trashServed: true,
      regions: { progress: true, arc: true },
    });
  });

  it("turns every draft item off without an open draft", () => {
    const state = shellMenuState(inputs({ open: null }));
    expect(state).toMatchObject({
      hasOpenDocument: false,
      sceneBreak: false,
      submitReview: null,
      readAloud: null,
      gutter: null,
      pinVersion: false,
      exportPiece: false,
      deletePiece: false,
    });
  });

  it.each<[string, Partial<MenuStateInputs>, Record<string, CapabilityState>, Partial<ReturnType<typeof shellMenuState>>]>([
    ["a story allows scene breaks", { open: localDoc({ kind: "story" }) }, {}, { sceneBreak: true, gutter: { on: true, enabled: false, rhymeColours: { on: false, enabled: false }, scansionLine: true } }],
    ["scene breaks need books", { open: localDoc({ kind: "story" }) }, { books: "absent" }, { sceneBreak: false }],
    ["a set-aside draft", { open: localDoc({ archivedAt: T1 }) }, {}, { openDocumentArchived: true }],
    ["review absent", {}, { submit_review: "absent", read_aloud: "absent", craft: "absent" }, { submitReview: null, readAloud: null, gutter: null }],
    ["a changed recording", { readAloud: { changed: true, enabled: false } }, {}, { readAloud: { label: READ_AGAIN_LABEL, enabled: false } }],
    ["books offline", { online: false }, {}, { newItems: { newPoem: true, newStory: true, newProject: false }, deletePiece: false }],
    ["a trash flow running", { trashBusy: true }, {}, { deletePiece: false }],
    ["an export running", { exporting: true }, {}, { exportPiece: false }],
    ["a draft never sent", { open: localDoc({ id: null }) }, {}, { deletePiece: false }],
    ["a conflicted draft", { open: localDoc({ syncState: "error" }) }, {}, { deletePiece: false }],
    ["regions absent", {}, { progress: "absent", arc: "absent" }, { regions: { progress: false, arc: false } }],
  ])("%s", (_name, over, caps, expected) => {
    expect(shellMenuState(inputs(over, caps))).toMatchObject(expected);
  });
});
