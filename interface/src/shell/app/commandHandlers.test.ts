import { describe, expect, it } from "vitest";

import type { CommandId } from "../../desktop/commandIds";
import { DEFAULT_PREFS } from "../../desktop/prefs";
import { localDoc, T1 } from "../../writing-core/testing/fixtures";
import type { LocalDocument } from "../../writing-core/records";
import { shellCommandHandlers, type ShellCommandInputs, type ShellCommandPort } from "./commandHandlers";

function fakePort(trace: string[], over: Partial<ShellCommandPort> = {}): ShellCommandPort {
  const note = (name: string) => (...args: unknown[]) => {
    trace.push(args.length === 0 ? name : `${name}(${args.map((a) => (typeof a === "function" ? "fn" : JSON.stringify(a))).join(",")})`);
  };
  return {
    createDocument: async (kind) => {
      trace.push(`createDocument(${kind})`);
      return localDoc({ localId: "new-1", kind });
    },
    flush: async () => note("flush")(),
    closeWindow: async () => note("closeWindow")(),
    archive: async (localId, archived) => note("archive")(localId, archived),
    setPrefs: note("setPrefs"),
    navigate: note("navigate"),
    requestTitleFocus: note("requestTitleFocus"),
    openNewMenu: note("openNewMenu"),
    openNewBookDialog: note("openNewBookDialog"),
    toggleOverlaySidebar: note("toggleOverlaySidebar"),
    setVersionsOpen: note("setVersionsOpen"),
    toggleQuickOpen: note("toggleQuickOpen"),
    tabReady: (tab) => tab !== "share",
    submitReview: (action, draft) => note("submitReview")(action, draft.localId),
    readAloud: (draft) => note("readAloud")(draft.localId),
    choosePaper: note("choosePaper"),
    openWebNotice: note("openWebNotice"),
    checkUpdates: note("checkUpdates"),
    exportDraft: (draft, format) => note("exportDraft")(draft.localId, format),
    deletePiece: (draft) => note("deletePiece")(draft.localId),
    goProgress: note("goProgress"),
    goArc: note("goArc"),
    ...over,
  };
}

const prefs = {
  sidebarCollapsed: false,
  inspectorOpen: false,
  gutterOn: true,
  rhymeColours: true,
  autoCheckUpdates: true,
};

async function run(id: CommandId, inputs: Partial<ShellCommandInputs> = {}, port: Partial<ShellCommandPort> = {}) {
  const trace: string[] = [];
  const table = shellCommandHandlers({ open: localDoc({ localId: "open-1" }), windowWidth: 1200, prefs, ...inputs }, fakePort(trace, port));
  await table[id]?.();
  return trace;
}

describe("the shell's command handlers", () => {
  it.each<[CommandId, string[]]>([
    ["new-poem", ["createDocument(poem)", 'navigate("/desk/new-1")', 'requestTitleFocus("new-1")']],
    ["new-story", ["createDocument(story)", 'navigate("/desk/new-1")', 'requestTitleFocus("new-1")']],
    ["new", ["openNewMenu"]],
    ["new-project", ["openNewBookDialog"]],
    ["save-now", ["flush"]],
    ["close-window", ["closeWindow"]],
    ["quit", ["closeWindow"]],
    ["archive-poem", ['archive("open-1",true)']],
    ["toggle-sidebar", ['setPrefs({"sidebarCollapsed":true})']],
    ["sidebar-narrow", ['setPrefs({"sidebarWidth":200,"sidebarCollapsed":false})']],
    ["sidebar-wide", ['setPrefs({"sidebarWidth":400,"sidebarCollapsed":false})']],
    ["versions", ["setVersionsOpen(false)", 'setPrefs({"inspectorOpen":true,"inspectorTab":"revisions"})']],
    ["quick-open", ["toggleQuickOpen"]],
    ["inspector", ["setVersionsOpen(false)", 'setPrefs({"inspectorOpen":true})']],
    ["inspector-craft", ["setVersionsOpen(false)", 'setPrefs({"inspectorOpen":true,"inspectorTab":"craft"})']],
    ["inspector-share", []],
    ["submit-rate", ["setVersionsOpen(false)", 'setPrefs({"inspectorOpen":true,"inspectorTab":"reports"})', 'submitReview("rate","open-1")']],
    ["read-aloud", ["setVersionsOpen(false)", 'setPrefs({"inspectorOpen":true,"inspectorTab":"reports"})', 'readAloud("open-1")']],
    ["inspector-wide", ['setPrefs({"inspectorWidth":480})']],
    ["toggle-gutter", ['setPrefs({"gutterOn":false})']],
    ["toggle-rhyme-colours", ['setPrefs({"rhymeColours":false})']],
    ["theme-sepia", ['setPrefs({"theme":"sepia"})', 'choosePaper("sepia")']],
    ["lumeno-on-the-web", ["openWebNotice"]],
    ["check-updates", ["checkUpdates"]],
    ["toggle-auto-updates", ['setPrefs({"autoCheckUpdates":false})']],
    ["pin-version", ["setVersionsOpen(false)", 'setPrefs({"inspectorOpen":true,"inspectorTab":"revisions"})']],
    ["export-pdf", ['exportDraft("open-1","pdf")']],
    ["delete-piece", ['deletePiece("open-1")']],
    ["go-progress", ["goProgress"]],
    ["go-arc", ["goArc"]],
  ])("%s", async (id, expected) => {
    expect(await run(id)).toEqual(expected);
  });

  it("does nothing for a draft's command without an open draft", async () => {
    for (const id of ["archive-poem", "versions", "inspector", "inspector-reports", "submit-check", "read-aloud", "export-docx", "delete-piece", "pin-version"] as const) {
      expect(await run(id, { open: null })).toEqual([]);
    }
  });

  it("restores a set-aside draft and leaves a draft without a server id where it is", async () => {
    expect(await run("archive-poem", { open: localDoc({ localId: "open-1", archivedAt: T1 }) })).toEqual(['archive("open-1",false)']);
    expect(await run("delete-piece", { open: localDoc({ localId: "open-1", id: null }) })).toEqual([]);
  });

  it("opens the overlay sidebar below 900 px instead of collapsing the sidebar", async () => {
    expect(await run("toggle-sidebar", { windowWidth: 899 })).toEqual(["toggleOverlaySidebar"]);
  });

  it("flips the versions panel when the revisions tab is not ready", async () => {
    expect(await run("versions", {}, { tabReady: () => false })).toEqual(["setVersionsOpen(fn)"]);
  });

  it("goes nowhere when the engine makes no draft", async () => {
    expect(await run("new-poem", {}, { createDocument: async () => null })).toEqual([]);
  });

  it("offers no command whose flow is missing", () => {
    const table = shellCommandHandlers(
      { open: null as LocalDocument | null, windowWidth: 1200, prefs: { ...prefs, ...{ autoCheckUpdates: DEFAULT_PREFS.autoCheckUpdates } } },
      fakePort([], { submitReview: undefined, readAloud: undefined }),
    );
    expect(Object.keys(table).filter((id) => /submit|read-aloud/.test(id))).toEqual([]);
    expect(table["save-now"]).toBeDefined();
  });
});
