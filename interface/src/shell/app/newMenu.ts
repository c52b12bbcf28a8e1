/// Where the New menu opens and what it offers. Pure but for finding the visible New button.

import type { CommandBus } from "../../desktop/commandBus";
import { capabilityBlockReason } from "../../session/capabilityBlockReason";
import type { CapabilityState } from "../../session/accountState";
import type { ContextMenuItem } from "../../screen-kit/contextMenuItem";

export interface NewMenuAt {
  x: number;
  y: number;
  anchor: HTMLElement | null;
}

const FALLBACK_AT = { x: 24, y: 64 };
const BELOW_ANCHOR = 4;

/// The first element marked as a New button that is displayed now.
export function visibleNewButton(root: ParentNode = document): HTMLElement | null {
  const marked = Array.from(root.querySelectorAll<HTMLElement>("[data-new-button]"));
  return marked.find((element) => element.getClientRects().length > 0) ?? null;
}

export function newMenuAt(anchor: HTMLElement | null): NewMenuAt {
  if (anchor === null) return { ...FALLBACK_AT, anchor };
  const box = anchor.getBoundingClientRect();
  return { x: box.left, y: box.bottom + BELOW_ANCHOR, anchor };
}

export function newMenuItems(bus: CommandBus, projects: CapabilityState, online: boolean): ContextMenuItem[] {
  const reason = capabilityBlockReason(projects, online, "Needs a connection");
  return [
    { label: "Poem", onSelect: () => bus.run("new-poem") },
    { label: "Story", onSelect: () => bus.run("new-story") },
    { label: "Book", onSelect: () => bus.run("new-project"), disabled: reason !== null, reason },
  ];
}
