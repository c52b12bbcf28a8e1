/// Builds the application menu from `MenuState`: a pure function of the state, the bus's
/// registered commands and the build's fixed settings. Reads nothing else.

import { APP_VERSION } from "../../session/environment";
import type { CommandBus } from "../commandBus";
import type { CommandId } from "../commandIds";
import type {
  AboutMetadata,
  MenuItemNode,
  MenuModel,
  MenuNode,
  MenuPredefinedNode,
  MenuState,
  MenuSubmenuNode,
  PredefinedName,
} from "./menuModel";
import { pageMenuOptions, type MenuBuildOptions } from "./pageMenuOptions";

/// The About panel's texts; constants of the interface, not read from the application context.
export function aboutMetadata(websiteLabel: string): AboutMetadata {
  return {
    name: "Lumeno",
    version: APP_VERSION,
    credits: "Desk API version 1",
    comments: "Desk API version 1",
    websiteLabel,
  };
}

export const ABOUT_TEXT = "About Lumeno";

type BusTest = (id: CommandId) => boolean;

const native = (item: PredefinedName): MenuPredefinedNode => ({ kind: "predefined", item });
const separator = (): MenuPredefinedNode => native("Separator");
const about = (websiteLabel: string): MenuPredefinedNode => ({
  kind: "predefined",
  item: { About: aboutMetadata(websiteLabel) },
  text: ABOUT_TEXT,
});
const submenu = (text: string, items: MenuNode[]): MenuSubmenuNode => ({
  kind: "submenu",
  id: `menu:${text}`,
  text,
  items,
});

function item(id: CommandId, text: string, enabled: boolean, accelerator?: string): MenuItemNode {
  return accelerator === undefined
    ? { kind: "item", id, text, enabled }
    : { kind: "item", id, text, accelerator, enabled };
}

function check(id: CommandId, text: string, enabled: boolean, checked: boolean): MenuItemNode {
  return { kind: "item", id, text, enabled, checked };
}

function updateItems(state: MenuState, bus: BusTest): MenuItemNode[] {
  return [
    item("check-updates", "Check for updates…", bus("check-updates")),
    check(
      "toggle-auto-updates",
      "Check for updates automatically",
      bus("toggle-auto-updates"),
      state.autoCheckUpdates ?? true,
    ),
  ];
}

function applicationMenu(state: MenuState, bus: BusTest, options: MenuBuildOptions): MenuSubmenuNode {
  return submenu("Lumeno", [
    about(options.websiteLabel),
    ...(options.production ? updateItems(state, bus) : []),
    separator(),
    native("Services"),
    separator(),
    native("Hide"),
    native("HideOthers"),
    native("ShowAll"),
    separator(),
    item("quit", "Quit Lumeno", bus("quit"), "CmdOrCtrl+Q"),
  ]);
}

function fileMenu(state: MenuState, bus: BusTest): MenuSubmenuNode {
  const open = state.hasOpenDocument;
  return submenu("File", [
    item("new", "New…", bus("new"), "CmdOrCtrl+N"),
    item("new-poem", "New poem", state.newItems.newPoem && bus("new-poem")),
    item("new-story", "New story", state.newItems.newStory && bus("new-story")),
    item("new-project", "New book…", state.newItems.newProject && bus("new-project"), "CmdOrCtrl+Shift+N"),
    item("save-now", "Save now", bus("save-now"), "CmdOrCtrl+S"),
    separator(),
    item("pin-version", "Pin version…", state.pinVersion && bus("pin-version")),
    // The export gate alone decides: the export runs from the gate's own flow, not a bus handler.
    submenu("Export", [item("export-docx", "DOCX", state.exportPiece), item("export-pdf", "PDF", state.exportPiece)]),
    separator(),
    item("archive-poem", state.openDocumentArchived ? "Restore" : "Set aside", open && bus("archive-poem")),
    item("delete-piece", state.trashServed ? "Move to Trash" : "Delete…", state.deletePiece && bus("delete-piece")),
    separator(),
    item("close-window", "Close window", bus("close-window"), "CmdOrCtrl+W"),
  ]);
}

function editMenu(state: MenuState, bus: BusTest): MenuSubmenuNode {
  const open = state.hasOpenDocument;
  return submenu("Edit", [
    native("Undo"),
    native("Redo"),
    separator(),
    native("Cut"),
    native("Copy"),
    native("Paste"),
    native("SelectAll"),
    separator(),
    item("bold", "Bold", open && bus("bold"), "CmdOrCtrl+B"),
    item("italic", "Italic", open && bus("italic"), "CmdOrCtrl+I"),
    item("scene-break", "Scene break", state.sceneBreak && bus("scene-break")),
    separator(),
    item(
      "passage-note",
      "Ask for a passage note",
      open && state.passageNoteAvailable && bus("passage-note"),
      "CmdOrCtrl+Shift+F",
    ),
  ]);
}

const INSPECTOR_TABS: readonly [CommandId, string][] = [
  ["inspector-workshop", "Workshop"],
  ["inspector-reports", "Reports"],
  ["inspector-craft", "Craft"],
  ["inspector-scaffold", "Scaffold"],
  ["inspector-revisions", "Revisions"],
  ["inspector-share", "Share"],
];

const SUBMIT_LABELS = { rate: "Rate this draft", check: "Check this draft", analyze: "Analyze this draft" } as const;

function viewMenu(state: MenuState, bus: BusTest): MenuSubmenuNode {
  const open = state.hasOpenDocument;
  const review = state.submitReview;
  const submit = (key: keyof typeof SUBMIT_LABELS, id: CommandId) =>
    item(id, review ? review[key].label : SUBMIT_LABELS[key], (review?.[key].enabled ?? false) && bus(id));
  const gutter = state.gutter;
  const widths = (prefix: "sidebar" | "inspector") =>
    (
      [
        [`${prefix}-narrow`, "Narrow"],
        [`${prefix}-default`, "Default"],
        [`${prefix}-wide`, "Wide"],
      ] as const
    ).map(([id, text]) => item(id, text, bus(id)));
  return submenu("View", [
    item("toggle-sidebar", "Toggle sidebar", bus("toggle-sidebar"), "CmdOrCtrl+\\"),
    submenu("Sidebar width", widths("sidebar")),
    separator(),
    item("inspector", state.inspectorOpen ? "Hide Inspector" : "Inspector", open && bus("inspector"), "CmdOrCtrl+0"),
    submenu(
      "Inspector tab",
      INSPECTOR_TABS.map(([id, text], index) => item(id, text, open && bus(id), `CmdOrCtrl+${index + 1}`)),
    ),
    submenu("Submit for review", [
      submit("rate", "submit-rate"),
      submit("check", "submit-check"),
      submit("analyze", "submit-analyze"),
    ]),
    item(
      "read-aloud",
      state.readAloud?.label ?? "Read aloud",
      (state.readAloud?.enabled ?? false) && bus("read-aloud"),
    ),
    separator(),
    check("toggle-gutter", "Gutter", (gutter?.enabled ?? false) && bus("toggle-gutter"), gutter?.on ?? false),
    check(
      "toggle-rhyme-colours",
      "Rhyme colours",
      (gutter?.rhymeColours.enabled ?? false) && bus("toggle-rhyme-colours"),
      gutter?.rhymeColours.on ?? false,
    ),
    item("scansion-line", "Correct syllables on this line", (gutter?.scansionLine ?? false) && bus("scansion-line")),
    submenu("Inspector width", widths("inspector")),
    separator(),
    item("versions", "Versions", open && bus("versions"), "CmdOrCtrl+Shift+H"),
    item("quick-open", "Quick open", bus("quick-open"), "CmdOrCtrl+K"),
    item("go-progress", "Progress", state.regions.progress && bus("go-progress")),
    item("go-arc", "Writer's arc", state.regions.arc && bus("go-arc")),
    separator(),
    submenu("Paper", [
      check("theme-light", "Light", bus("theme-light"), state.theme === "light"),
      check("theme-dark", "Dark", bus("theme-dark"), state.theme === "dark"),
      check("theme-sepia", "Sepia", bus("theme-sepia"), state.theme === "sepia"),
    ]),
  ]);
}

function helpMenu(state: MenuState, bus: BusTest, options: MenuBuildOptions): MenuSubmenuNode {
  const items: MenuNode[] = [item("lumeno-on-the-web", "Lumeno on the web", bus("lumeno-on-the-web"))];
  if (!options.macos) {
    items.push(separator());
    if (options.production) items.push(...updateItems(state, bus));
    items.push(separator(), about(options.websiteLabel));
  }
  return submenu("Help", items);
}

/// The application menu for `state`. With a null bus every command is disabled, since no
/// handler can run it.
export function buildAppMenu(
  bus: CommandBus | null,
  state: MenuState,
  options: MenuBuildOptions = pageMenuOptions(),
): MenuModel {
  const has: BusTest = bus ? (id) => bus.has(id) : () => false;
  return [
    ...(options.macos ? [applicationMenu(state, has, options)] : []),
    fileMenu(state, has),
    editMenu(state, has),
    viewMenu(state, has),
    submenu("Window", [native("Minimize"), native("Maximize")]),
    helpMenu(state, has, options),
  ];
}

/// The macOS menu before sign-in: native items only, no commands.
export function buildStartMenu(options: Pick<MenuBuildOptions, "websiteLabel"> = pageMenuOptions()): MenuModel {
  return [
    submenu("Lumeno", [about(options.websiteLabel), separator(), native("Hide"), separator(), native("Quit")]),
    submenu("Edit", [
      native("Undo"),
      native("Redo"),
      separator(),
      native("Cut"),
      native("Copy"),
      native("Paste"),
      native("SelectAll"),
    ]),
    submenu("Window", [native("Minimize")]),
  ];
}
