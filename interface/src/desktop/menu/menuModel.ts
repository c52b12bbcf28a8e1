/// The application menu as plain data: what `buildAppMenu` makes and the installer hands to
/// the shell's menu facility, and `MenuState`, the one record the menu is built from.

import { z } from "zod";

import { Paper } from "../../contract";
import { COMMAND_IDS } from "../commandIds";

/// The native items the shell offers by name. Services, Hide, HideOthers and ShowAll exist
/// only in the macOS application menu.
export const PREDEFINED_ITEMS = [
  "Separator",
  "Services",
  "Hide",
  "HideOthers",
  "ShowAll",
  "Quit",
  "Undo",
  "Redo",
  "Cut",
  "Copy",
  "Paste",
  "SelectAll",
  "Minimize",
  "Maximize",
] as const;
export const PredefinedName = z.enum(PREDEFINED_ITEMS);
export type PredefinedName = z.infer<typeof PredefinedName>;

/// What the native About panel shows.
export const AboutMetadata = z.strictObject({
  name: z.string(),
  version: z.string(),
  credits: z.string(),
  comments: z.string(),
  websiteLabel: z.string(),
});
export type AboutMetadata = z.infer<typeof AboutMetadata>;

export const MenuItemNode = z.strictObject({
  kind: z.literal("item"),
  id: z.enum(COMMAND_IDS),
  text: z.string(),
  accelerator: z.string().optional(),
  enabled: z.boolean(),
  /// Present only on check items.
  checked: z.boolean().optional(),
});
export type MenuItemNode = z.infer<typeof MenuItemNode>;

export const PredefinedItem = z.union([PredefinedName, z.strictObject({ About: AboutMetadata })]);
export type PredefinedItem = z.infer<typeof PredefinedItem>;

export const MenuPredefinedNode = z.strictObject({
  kind: z.literal("predefined"),
  item: PredefinedItem,
  text: z.string().optional(),
});
export type MenuPredefinedNode = z.infer<typeof MenuPredefinedNode>;

export interface MenuSubmenuNode {
  kind: "submenu";
  /// "menu:" followed by the submenu's text.
  id: string;
  text: string;
  items: MenuNode[];
}

export type MenuNode = MenuItemNode | MenuPredefinedNode | MenuSubmenuNode;

export const MenuSubmenuNode: z.ZodType<MenuSubmenuNode> = z.lazy(() =>
  z.strictObject({
    kind: z.literal("submenu"),
    id: z.string().startsWith("menu:"),
    text: z.string(),
    items: z.array(MenuNode),
  }),
);

export const MenuNode: z.ZodType<MenuNode> = z.lazy(() =>
  z.union([MenuItemNode, MenuPredefinedNode, MenuSubmenuNode]),
);

/// The top-level submenus, in menu-bar order.
export const MenuModel = z.array(MenuSubmenuNode);
export type MenuModel = MenuSubmenuNode[];

const Labelled = z.strictObject({ label: z.string(), enabled: z.boolean() });

export const MenuState = z.strictObject({
  theme: Paper,
  hasOpenDocument: z.boolean(),
  openDocumentArchived: z.boolean(),
  inspectorOpen: z.boolean(),
  sceneBreak: z.boolean(),
  passageNoteAvailable: z.boolean(),
  submitReview: z.strictObject({ rate: Labelled, check: Labelled, analyze: Labelled }).nullable(),
  readAloud: Labelled.nullable(),
  gutter: z
    .strictObject({
      on: z.boolean(),
      enabled: z.boolean(),
      rhymeColours: z.strictObject({ on: z.boolean(), enabled: z.boolean() }),
      scansionLine: z.boolean(),
    })
    .nullable(),
  newItems: z.strictObject({ newPoem: z.boolean(), newStory: z.boolean(), newProject: z.boolean() }),
  pinVersion: z.boolean(),
  exportPiece: z.boolean(),
  deletePiece: z.boolean(),
  trashServed: z.boolean(),
  regions: z.strictObject({ progress: z.boolean(), arc: z.boolean() }),
  /// The preference; absent means true.
  autoCheckUpdates: z.boolean().optional(),
});
export type MenuState = z.infer<typeof MenuState>;

/// The state of nothing open: every field false or null, with the given paper, and the
/// automatic update preference left absent (so checked, as its default). The menu built from
/// it before sign-in shows every command disabled and only those check marks.
export function nothingOpenState(theme: Paper): MenuState {
  return {
    theme,
    hasOpenDocument: false,
    openDocumentArchived: false,
    inspectorOpen: false,
    sceneBreak: false,
    passageNoteAvailable: false,
    submitReview: null,
    readAloud: null,
    gutter: null,
    newItems: { newPoem: false, newStory: false, newProject: false },
    pinVersion: false,
    exportPiece: false,
    deletePiece: false,
    trashServed: false,
    regions: { progress: false, arc: false },
  };
}
