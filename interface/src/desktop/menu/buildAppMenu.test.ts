import { describe, expect, it } from "vitest";

import { CommandBus } from "../commandBus";
import { COMMAND_IDS, type CommandId } from "../commandIds";
import { buildAppMenu, buildStartMenu } from "./buildAppMenu";
import { nothingOpenState, type MenuItemNode, type MenuModel, type MenuNode, type MenuState } from "./menuModel";
import { menuItemsById, menuShape } from "./menuShape";
import type { MenuBuildOptions } from "./pageMenuOptions";

const linux: MenuBuildOptions = { macos: false, production: false, websiteLabel: "desk.example" };
const linuxProduction: MenuBuildOptions = { ...linux, production: true };
const mac: MenuBuildOptions = { ...linux, macos: true };

function busWith(ids: readonly CommandId[] = COMMAND_IDS): CommandBus {
  const bus = new CommandBus();
  bus.register(Object.fromEntries(ids.map((id) => [id, () => undefined])));
  return bus;
}

const openPoem: MenuState = {
  theme: "light",
  hasOpenDocument: true,
  openDocumentArchived: false,
  inspectorOpen: false,
  sceneBreak: false,
  passageNoteAvailable: true,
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
  regions: { progress: true, arc: false },
  autoCheckUpdates: true,
};

const item = (model: MenuModel, id: CommandId): MenuItemNode => {
  const found = menuItemsById(model).get(id);
  if (!found) throw new Error(`no item ${id}`);
  return found;
};
const view = (model: MenuModel, id: CommandId) => {
  const { text, enabled, checked } = item(model, id);
  return checked === undefined ? { text, enabled } : { text, enabled, checked };
};
const texts = (nodes: readonly MenuNode[]) =>
  nodes.map((n) => (n.kind === "predefined" ? (typeof n.item === "string" ? n.item : "About") : n.text));

describe("buildAppMenu: arrangement", () => {
  it("other systems: File, Edit, View, Window, Help; About and the update items at the end of Help", () => {
    const model = buildAppMenu(busWith(), openPoem, linuxProduction);
    expect(texts(model)).toEqual(["File", "Edit", "View", "Window", "Help"]);
    expect(model.map((m) => m.id)).toEqual(["menu:File", "menu:Edit", "menu:View", "menu:Window", "menu:Help"]);
    expect(texts(model[4]!.items)).toEqual([
      "Lumeno on the web",
      "Separator",
      "Check for updates…",
      "Check for updates automatically",
      "Separator",
      "About",
    ]);
    expect(texts(model[1]!.items).slice(0, 8)).toEqual([
      "Undo",
      "Redo",
      "Separator",
      "Cut",
      "Copy",
      "Paste",
      "SelectAll",
      "Separator",
    ]);
    expect(texts(model[3]!.items)).toEqual(["Minimize", "Maximize"]);
  });

  it("development builds leave the update items out", () => {
    const model = buildAppMenu(busWith(), openPoem, linux);
    expect(texts(model[4]!.items)).toEqual(["Lumeno on the web", "Separator", "Separator", "About"]);
    expect(menuItemsById(model).has("check-updates")).toBe(false);
  });

  it("macOS: the application menu comes first and Help holds only the web item", () => {
    const model = buildAppMenu(busWith(), openPoem, { ...mac, production: true });
    expect(texts(model)).toEqual(["Lumeno", "File", "Edit", "View", "Window", "Help"]);
    expect(texts(model[0]!.items)).toEqual([
      "About",
      "Check for updates…",
      "Check for updates automatically",
      "Separator",
      "Services",
      "Separator",
      "Hide",
      "HideOthers",
      "ShowAll",
      "Separator",
      "Quit Lumeno",
    ]);
    expect(texts(model[5]!.items)).toEqual(["Lumeno on the web"]);
  });

  it("the About item carries its text and the interface's own constants", () => {
    const help = buildAppMenu(null, openPoem, linux)[4]!;
    expect(help.items.at(-1)).toEqual({
      kind: "predefined",
      text: "About Lumeno",
      item: {
        About: {
          name: "Lumeno",
          version: "1.0.0",
          credits: "Desk API version 1",
          comments: "Desk API version 1",
          websiteLabel: "desk.example",
        },
      },
    });
  });

  it("accelerators in the shell's notation", () => {
    const model = buildAppMenu(busWith(), openPoem, mac);
    const accelerators = [...menuItemsById(model).values()]
      .filter((n) => n.accelerator !== undefined)
      .map((n) => `${n.id}=${n.accelerator}`);
    expect(accelerators).toEqual([
      "quit=CmdOrCtrl+Q",
      "new=CmdOrCtrl+N",
      "new-project=CmdOrCtrl+Shift+N",
      "save-now=CmdOrCtrl+S",
      "close-window=CmdOrCtrl+W",
      "bold=CmdOrCtrl+B",
      "italic=CmdOrCtrl+I",
      "passage-note=CmdOrCtrl+Shift+F",
      "toggle-sidebar=CmdOrCtrl+\\",
      "inspector=CmdOrCtrl+0",
      "inspector-workshop=CmdOrCtrl+1",
      "inspector-reports=CmdOrCtrl+2",
      "inspector-craft=CmdOrCtrl+3",
      "inspector-scaffold=CmdOrCtrl+4",
      "inspector-revisions=CmdOrCtrl+5",
      "inspector-share=CmdOrCtrl+6",
      "versions=CmdOrCtrl+Shift+H",
      "quick-open=CmdOrCtrl+K",
    ]);
  });
});

describe("buildAppMenu: texts, enabled states and check marks by state (every handler registered)", () => {
  const cases: { name: string; state: MenuState; expect: Partial<Record<CommandId, ReturnType<typeof view>>> }[] = [
    {
      name: "a poem open with every region",
      state: openPoem,
      expect: {
        "archive-poem": { text: "Set aside", enabled: true },
        "delete-piece": { text: "Move to Trash", enabled: true },
        inspector: { text: "Inspector", enabled: true },
        "submit-rate": { text: "Rate this draft", enabled: true },
        "submit-check": { text: "Check this draft", enabled: false },
        "read-aloud": { text: "Read aloud", enabled: true },
        "toggle-gutter": { text: "Gutter", enabled: true, checked: true },
        "toggle-rhyme-colours": { text: "Rhyme colours", enabled: true, checked: false },
        "scansion-line": { text: "Correct syllables on this line", enabled: true },
        "go-progress": { text: "Progress", enabled: true },
        "go-arc": { text: "Writer's arc", enabled: false },
        "theme-light": { text: "Light", enabled: true, checked: true },
        "theme-dark": { text: "Dark", enabled: true, checked: false },
        "scene-break": { text: "Scene break", enabled: false },
      },
    },
    {
      name: "a set-aside story, inspector open, no trash, reading stale, dark paper",
      state: {
        ...openPoem,
        theme: "dark",
        openDocumentArchived: true,
        inspectorOpen: true,
        sceneBreak: true,
        trashServed: false,
        readAloud: { label: "Text changed — read again", enabled: false },
      },
      expect: {
        "archive-poem": { text: "Restore", enabled: true },
        "delete-piece": { text: "Delete…", enabled: true },
        inspector: { text: "Hide Inspector", enabled: true },
        "read-aloud": { text: "Text changed — read again", enabled: false },
        "scene-break": { text: "Scene break", enabled: true },
        "theme-light": { text: "Light", enabled: true, checked: false },
        "theme-dark": { text: "Dark", enabled: true, checked: true },
        "theme-sepia": { text: "Sepia", enabled: true, checked: false },
      },
    },
    {
      name: "offline: no new book",
      state: { ...openPoem, newItems: { newPoem: true, newStory: true, newProject: false } },
      expect: {
        "new-project": { text: "New book…", enabled: false },
        "new-poem": { text: "New poem", enabled: true },
      },
    },
    {
      name: "tools absent: default labels, disabled; gutter items off",
      state: { ...openPoem, submitReview: null, readAloud: null, gutter: null, passageNoteAvailable: false },
      expect: {
        "submit-rate": { text: "Rate this draft", enabled: false },
        "submit-check": { text: "Check this draft", enabled: false },
        "submit-analyze": { text: "Analyze this draft", enabled: false },
        "read-aloud": { text: "Read aloud", enabled: false },
        "toggle-gutter": { text: "Gutter", enabled: false, checked: false },
        "toggle-rhyme-colours": { text: "Rhyme colours", enabled: false, checked: false },
        "scansion-line": { text: "Correct syllables on this line", enabled: false },
        "passage-note": { text: "Ask for a passage note", enabled: false },
      },
    },
    {
      name: "nothing open",
      state: { ...nothingOpenState("sepia"), newItems: { newPoem: true, newStory: true, newProject: true } },
      expect: {
        new: { text: "New…", enabled: true },
        "new-poem": { text: "New poem", enabled: true },
        bold: { text: "Bold", enabled: false },
        "archive-poem": { text: "Set aside", enabled: false },
        inspector: { text: "Inspector", enabled: false },
        "inspector-craft": { text: "Craft", enabled: false },
        versions: { text: "Versions", enabled: false },
        "quick-open": { text: "Quick open", enabled: true },
        "sidebar-wide": { text: "Wide", enabled: true },
        "theme-sepia": { text: "Sepia", enabled: true, checked: true },
        "export-pdf": { text: "PDF", enabled: false },
      },
    },
  ];

  it.each(cases)("$name", ({ state, expect: wanted }) => {
    const model = buildAppMenu(busWith(), state, linux);
    for (const [id, expected] of Object.entries(wanted)) {
      expect(view(model, id as CommandId), id).toEqual(expected);
    }
  });

  it("automatic update checks are checked when the preference is absent", () => {
    const { autoCheckUpdates: _dropped, ...state } = openPoem;
    expect(view(buildAppMenu(busWith(), state, linuxProduction), "toggle-auto-updates").checked).toBe(true);
    const off = buildAppMenu(busWith(), { ...state, autoCheckUpdates: false }, linuxProduction);
    expect(view(off, "toggle-auto-updates").checked).toBe(false);
  });
});

describe("buildAppMenu: the bus decides", () => {
  it("an item is enabled only while the bus has a handler for it; Export follows its gate alone", () => {
    const model = buildAppMenu(busWith(["bold", "new"]), openPoem, linux);
    const enabled = [...menuItemsById(model).values()].filter((n) => n.enabled).map((n) => n.id);
    expect(enabled).toEqual(["new", "export-docx", "export-pdf", "bold"]);
  });

  it("a null bus disables every command, and check marks still follow the state", () => {
    const model = buildAppMenu(null, { ...openPoem, theme: "sepia" }, linuxProduction);
    const enabled = [...menuItemsById(model).values()].filter((n) => n.enabled).map((n) => n.id);
    expect(enabled).toEqual(["export-docx", "export-pdf"]);
    expect(view(model, "theme-sepia").checked).toBe(true);
    expect(view(model, "toggle-auto-updates").checked).toBe(true);
  });
});

describe("the menu's shape", () => {
  it("is written S(id)[…], P(json), I(id[,check][,accelerator]) joined by commas", () => {
    const nodes: MenuNode[] = [
      {
        kind: "submenu",
        id: "menu:File",
        text: "File",
        items: [
          { kind: "item", id: "new", text: "New…", enabled: true, accelerator: "CmdOrCtrl+N" },
          { kind: "predefined", item: "Separator" },
          { kind: "item", id: "theme-dark", text: "Dark", enabled: false, checked: true },
        ],
      },
      {
        kind: "predefined",
        item: { About: { name: "L", version: "1", credits: "c", comments: "m", websiteLabel: "w" } },
      },
    ];
    expect(menuShape(nodes)).toBe(
      'S(menu:File)[I(new,CmdOrCtrl+N),P("Separator"),I(theme-dark,check)],' +
        'P({"About":{"name":"L","version":"1","credits":"c","comments":"m","websiteLabel":"w"}})',
    );
  });

  it("no change of state or bus changes the shape", () => {
    const shape = menuShape(buildAppMenu(busWith(), openPoem, linuxProduction));
    const variants: [CommandBus | null, MenuState][] = [
      [null, nothingOpenState("dark")],
      [busWith(["bold"]), { ...openPoem, inspectorOpen: true, openDocumentArchived: true, trashServed: false }],
      [busWith(), { ...openPoem, submitReview: null, readAloud: null, gutter: null, autoCheckUpdates: undefined }],
    ];
    for (const [bus, state] of variants) expect(menuShape(buildAppMenu(bus, state, linuxProduction))).toBe(shape);
  });
});

describe("buildStartMenu", () => {
  it("macOS: native items only, no commands", () => {
    const model = buildStartMenu({ websiteLabel: "desk.example" });
    expect(texts(model)).toEqual(["Lumeno", "Edit", "Window"]);
    expect(texts(model[0]!.items)).toEqual(["About", "Separator", "Hide", "Separator", "Quit"]);
    expect(texts(model[1]!.items)).toEqual(["Undo", "Redo", "Separator", "Cut", "Copy", "Paste", "SelectAll"]);
    expect(texts(model[2]!.items)).toEqual(["Minimize"]);
    expect(menuItemsById(model).size).toBe(0);
  });

  it("differs in shape from the application menu, so signing in on macOS rebuilds once", () => {
    expect(menuShape(buildStartMenu({ websiteLabel: "x" }))).not.toBe(menuShape(buildAppMenu(null, openPoem, mac)));
  });
});

describe("the start menu on other systems", () => {
  it("is the application menu of nothing open: every command disabled, only the paper and update marks show", () => {
    const model = buildAppMenu(null, nothingOpenState("dark"), linuxProduction);
    const items = [...menuItemsById(model).values()];
    expect(items.filter((n) => n.enabled)).toEqual([]);
    expect(items.filter((n) => n.checked).map((n) => n.id)).toEqual(["theme-dark", "toggle-auto-updates"]);
  });
});
