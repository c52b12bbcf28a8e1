/// The shape of a menu: everything that only a rebuild of the native menu can change (kinds,
/// ids, order, accelerators, which items carry a check mark), and nothing an in-place update
/// can (texts, enabled states, check values).

import type { MenuItemNode, MenuNode } from "./menuModel";

/// The shape text of `nodes`; two models with equal shapes differ only in what the installer
/// updates in place.
export function menuShape(nodes: readonly MenuNode[]): string {
  return nodes
    .map((node) => {
      switch (node.kind) {
        case "submenu":
          return `S(${node.id})[${menuShape(node.items)}]`;
        case "predefined":
          return `P(${JSON.stringify(node.item)})`;
        case "item": {
          const check = node.checked === undefined ? "" : ",check";
          const accelerator = node.accelerator === undefined ? "" : `,${node.accelerator}`;
          return `I(${node.id}${check}${accelerator})`;
        }
      }
    })
    .join(",");
}

/// Every item of the model at any depth, by id. Ids are unique within one model.
export function menuItemsById(nodes: readonly MenuNode[]): Map<string, MenuItemNode> {
  const out = new Map<string, MenuItemNode>();
  const walk = (list: readonly MenuNode[]) => {
    for (const node of list) {
      if (node.kind === "item") out.set(node.id, node);
      else if (node.kind === "submenu") walk(node.items);
    }
  };
  walk(nodes);
  return out;
}
