/// The items of the sidebar's row menus: a draft, a draft gone from the service, a draft in
/// Trash, and a book. Pure; the actions come from the sidebar.

import type { Project, ServerId } from "../../contract";
import { capabilityBlockReason, type CapabilityState } from "../../session";
import type { LocalDocument } from "../../writing-core";
import { isUnresolved } from "../library/flowSteps";
import type { ContextMenuItem } from "../../screen-kit/contextMenuItem";
import { RESOLVE_FIRST } from "../../screen-kit/deleteGate";
import { otherBooks } from "../../screen-kit/libraryGroups";
import { TRASH_TEXT } from "../../screen-kit/trashCopy";

const NEEDS_CONNECTION = "Needs a connection";

/// What the menus need to know about the account and the connection.
export interface MenuConditions {
  /// The `projects` capability.
  readonly projects: CapabilityState;
  /// The `delete` capability.
  readonly delete: CapabilityState;
  readonly online: boolean;
  /// The account's Trash is served, so deleting moves to Trash.
  readonly trashServed: boolean;
}

function projectsBlock(conditions: MenuConditions): string | null {
  return capabilityBlockReason(conditions.projects, conditions.online, NEEDS_CONNECTION);
}

function deleteBlock(conditions: MenuConditions): string | null {
  return capabilityBlockReason(conditions.delete, conditions.online, NEEDS_CONNECTION);
}

/// A disabled item's state: disabled with a reason, disabled without one, or enabled.
function blocked(reason: string | null | undefined): Pick<ContextMenuItem, "disabled" | "reason"> {
  if (reason === undefined) return {};
  return reason === null ? { disabled: true } : { disabled: true, reason };
}

export interface DraftMenuActions {
  readonly open: () => void;
  readonly rename: () => void;
  /// File the draft in a book, or take it out of its book with null.
  readonly moveTo: (bookId: ServerId | null) => void;
  /// Set aside, or bring back a set-aside draft.
  readonly toggleSetAside: () => void;
  readonly showVersions: () => void;
  /// The shell's delete request; absent where the shell offers none.
  readonly delete?: (() => void) | null;
}

function moveToItem(draft: LocalDocument, activeBooks: readonly Project[], conditions: MenuConditions, actions: DraftMenuActions): ContextMenuItem {
  const submenu: ContextMenuItem[] = [];
  if (draft.projectId !== null) submenu.push({ label: "Loose drafts", onSelect: () => actions.moveTo(null) });
  for (const book of otherBooks({ active: activeBooks, current: draft.projectId })) {
    submenu.push({ label: book.title, onSelect: () => actions.moveTo(book.id) });
  }
  // Without a server id the service cannot file it yet; that needs no explaining, it passes.
  const reason =
    draft.id === null ? null : (projectsBlock(conditions) ?? (submenu.length === 0 ? "No books yet" : undefined));
  return { label: "Move to", submenu, ...blocked(reason) };
}

function draftDeleteReason(draft: LocalDocument, conditions: MenuConditions, actions: DraftMenuActions): string | null | undefined {
  if (draft.id === null || !actions.delete) return null;
  const capability = deleteBlock(conditions);
  if (capability !== null) return capability;
  if (conditions.trashServed && isUnresolved(draft)) return RESOLVE_FIRST;
  return undefined;
}

/// The menu of a draft that is neither gone from the service nor in Trash.
export function draftMenuItems(
  draft: LocalDocument,
  activeBooks: readonly Project[],
  conditions: MenuConditions,
  actions: DraftMenuActions,
): ContextMenuItem[] {
  return [
    { label: "Open", onSelect: actions.open },
    { label: "Rename", onSelect: actions.rename },
    moveToItem(draft, activeBooks, conditions, actions),
    { label: draft.archivedAt ? "Restore" : "Set aside", onSelect: actions.toggleSetAside },
    { label: "Show versions", onSelect: actions.showVersions, ...blocked(draft.id === null ? null : undefined) },
    {
      label: conditions.trashServed ? TRASH_TEXT.moveToTrash : "Delete…",
      onSelect: () => actions.delete?.(),
      separated: true,
      ...blocked(draftDeleteReason(draft, conditions, actions)),
    },
  ];
}

export interface GoneMenuActions {
  readonly open: () => void;
  readonly keep: () => void;
  readonly remove: () => void;
  /// A keep or delete of a gone draft is running.
  readonly busy: boolean;
}

/// The menu of a draft the service no longer has.
export function goneDraftMenuItems(actions: GoneMenuActions): ContextMenuItem[] {
  return [
    { label: "Open", onSelect: actions.open },
    { label: "Keep as a new piece", onSelect: actions.keep, disabled: actions.busy },
    { label: "Delete from this desk…", onSelect: actions.remove, disabled: actions.busy, separated: true },
  ];
}

export interface TrashedMenuActions {
  readonly open: () => void;
  readonly restore: () => void;
}

/// The menu of a draft in Trash on this desk.
export function trashedDraftMenuItems(draft: LocalDocument, online: boolean, actions: TrashedMenuActions): ContextMenuItem[] {
  const reason = draft.id === null ? null : online ? undefined : NEEDS_CONNECTION;
  return [
    { label: "Open", onSelect: actions.open },
    { label: TRASH_TEXT.restore, onSelect: actions.restore, ...blocked(reason) },
  ];
}

export interface BookMenuActions {
  readonly open: () => void;
  /// Go to the book's page with its title field focused (`rename=1`).
  readonly rename: () => void;
  /// Set aside an active book, or bring back a set-aside one.
  readonly toggleSetAside: () => void;
  /// The shell's delete request for the book; absent where the shell offers none.
  readonly delete?: (() => void) | null;
}

/// The menu of a book. An active book has no delete item: it must be set aside first, so a
/// book in use never vanishes with one slip.
export function bookMenuItems(book: Project, conditions: MenuConditions, actions: BookMenuActions): ContextMenuItem[] {
  const setAside = book.archivedAt !== null;
  const block = projectsBlock(conditions);
  const items: ContextMenuItem[] = [
    { label: "Open", onSelect: actions.open },
    { label: "Rename…", onSelect: actions.rename },
    { label: setAside ? "Restore" : "Set aside", onSelect: actions.toggleSetAside, ...blocked(block ?? undefined) },
  ];
  if (setAside) {
    items.push({
      label: conditions.trashServed ? TRASH_TEXT.moveToTrash : "Delete book…",
      onSelect: () => actions.delete?.(),
      separated: true,
      ...blocked(actions.delete ? (block ?? undefined) : null),
    });
  }
  return items;
}
