/// Typed bindings over the host's menu facility. A menu is built whole from plain data in one
/// call and held by the host under a resource handle; its items are then reached by id.
/// A click on a custom item arrives as the event "menu-event" with the menu's handle and the
/// item's id.
import { z } from "zod";

import { invoke, listen, type ResourceId } from "./bridge";

/// The About panel's texts.
export interface NativeAbout {
  name: string;
  version: string;
  credits: string;
  comments: string;
  websiteLabel: string;
}

/// One node of a menu as the facility takes it.
export type NativeMenuNode =
  | {
      kind: "item";
      id: string;
      text: string;
      enabled: boolean;
      /// Present only on check items.
      checked?: boolean;
      /// Shown beside the item, in the notation "CmdOrCtrl+Shift+N".
      accelerator?: string;
      /// The host runs the item on its key while the page has focus. Otherwise the key is the
      /// page's own and the accelerator is only shown (and works while the menu is open).
      hostShortcut?: boolean;
    }
  | { kind: "predefined"; item: string | { About: NativeAbout }; text?: string }
  | { kind: "submenu"; id: string; text: string; items: NativeMenuNode[] };

/// One entry of a menu's or submenu's item list; a predefined entry's id is its name.
/// Separators and the items this system leaves out are not listed.
export const NativeMenuEntry = z.object({
  id: z.string(),
  kind: z.enum(["item", "check", "submenu", "predefined"]),
});
export type NativeMenuEntry = z.infer<typeof NativeMenuEntry>;

export const MenuEvent = z.object({ rid: z.number().int().positive(), id: z.string() });
export type MenuEvent = z.infer<typeof MenuEvent>;

const Rid = z.number().int().positive();
const Entries = z.array(NativeMenuEntry);

/// Builds a menu bar of `items` (its top-level submenus); resolves to the menu's handle.
export async function createMenu(items: NativeMenuNode[]): Promise<ResourceId> {
  return Rid.parse(await invoke("menu|new", { items }));
}

/// Shows the menu as the application's menu bar.
export async function setAsAppMenu(rid: ResourceId): Promise<void> {
  await invoke("menu|set_as_app_menu", { rid });
}

/// The entries of the menu, or of its submenu `submenuId`, in order.
export async function menuItems(rid: ResourceId, submenuId?: string): Promise<NativeMenuEntry[]> {
  const args = submenuId === undefined ? { rid } : { rid, id: submenuId };
  return Entries.parse(await invoke("menu|items", args));
}

export async function setItemText(rid: ResourceId, id: string, text: string): Promise<void> {
  await invoke("menu|set_text", { rid, id, text });
}

export async function setItemEnabled(rid: ResourceId, id: string, enabled: boolean): Promise<void> {
  await invoke("menu|set_enabled", { rid, id, enabled });
}

export async function setItemChecked(rid: ResourceId, id: string, checked: boolean): Promise<void> {
  await invoke("menu|set_checked", { rid, id, checked });
}

/// Hears clicks on custom items (and their host-run keys). A malformed payload is dropped.
export function onMenuEvent(handler: (event: MenuEvent) => void): Promise<() => Promise<void>> {
  return listen("menu-event", (payload) => {
    const parsed = MenuEvent.safeParse(payload);
    if (parsed.success) handler(parsed.data);
  });
}
