/// The installer's port bound to the host's menu facility.

import { closeResource } from "../../host/bridge";
import * as hostMenu from "../../host/menu";
import type { MenuModel, MenuNode } from "./menuModel";
import type { MenuPort, NativeItemHandle, NativeMenuRef } from "./menuPort";
import { pageOwnsKey } from "./keyOwnership";

function toNative(node: MenuNode): hostMenu.NativeMenuNode {
  switch (node.kind) {
    case "submenu":
      return { ...node, items: node.items.map(toNative) };
    case "predefined":
      return node;
    case "item":
      return node.accelerator === undefined ? node : { ...node, hostShortcut: !pageOwnsKey(node.accelerator) };
  }
}

/// A port over the host facility. Clicks are told apart by the menu's handle, so a click that
/// raced a rebuild reaches the handler its menu was built with.
export function hostMenuPort(): MenuPort {
  const clickHandlers = new Map<number, (id: string) => void>();
  let listening: Promise<unknown> | null = null;

  const listenOnce = () => {
    listening ??= hostMenu.onMenuEvent((event) => clickHandlers.get(event.rid)?.(event.id)).catch((error: unknown) => {
      // A later build tries again rather than living without clicks.
      listening = null;
      throw error;
    });
    return listening;
  };

  const walk = async (menu: NativeMenuRef, submenuId: string | undefined, out: Map<string, NativeItemHandle>) => {
    for (const entry of await hostMenu.menuItems(menu.rid, submenuId)) {
      if (entry.kind === "submenu") await walk(menu, entry.id, out);
      else if (entry.kind === "item" || entry.kind === "check") {
        out.set(entry.id, { menu, id: entry.id, check: entry.kind === "check" });
      }
    }
  };

  return {
    async build(model: MenuModel, onClick) {
      await listenOnce();
      const rid = await hostMenu.createMenu(model.map(toNative));
      clickHandlers.set(rid, onClick);
      return { rid };
    },
    setAsAppMenu: (menu) => hostMenu.setAsAppMenu(menu.rid),
    async findItems(menu) {
      const out = new Map<string, NativeItemHandle>();
      await walk(menu, undefined, out);
      return out;
    },
    setText: (item, text) => hostMenu.setItemText(item.menu.rid, item.id, text),
    setEnabled: (item, enabled) => hostMenu.setItemEnabled(item.menu.rid, item.id, enabled),
    setChecked: (item, checked) => hostMenu.setItemChecked(item.menu.rid, item.id, checked),
    async release(menu) {
      clickHandlers.delete(menu.rid);
      await closeResource(menu.rid);
    },
  };
}
