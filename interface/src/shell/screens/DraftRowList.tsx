/// The rows of one list of drafts in the sidebar, in blocks: each block is rendered again only
/// when one of its own drafts (or what every row shares) changed, so an edit of one draft in a
/// library of thousands costs React the rows of one block, not a row of every draft. Only the
/// rows near the sidebar's view are rendered (see useRowsNearView.ts).

import { memo, useRef, type RefObject } from "react";
import { TRASH_TEXT } from "../../screen-kit";
import { RowsRest } from "../../screen-kit/RowsRest";
import { useRowsNearView } from "../../screen-kit/useRowsNearView";
import { hasUnsentWork, isGoneOnServer, type LocalDocument } from "../../writing-core";
import { DraftRow, RowMenuInputs, type DraftRowActions } from "./DraftRow";

/// Rows per block: small enough that a block renders in well under a millisecond, large enough
/// that a long list is a few dozen blocks.
export const ROWS_PER_BLOCK = 50;

const GONE_UNSENT = "Words only on this desk";
const GONE_SENT = "Only on this desk";

/// What a row does, by the kind of row.
export interface DraftListActions {
  readonly draft: DraftRowActions;
  readonly gone: DraftRowActions;
  readonly trashed: DraftRowActions;
}

export interface DraftRowListProps {
  readonly drafts: readonly LocalDocument[];
  /// The element the list scrolls in.
  readonly scroller: RefObject<HTMLElement | null>;
  readonly activeLocalId: string | null;
  /// The list of drafts in Trash: each row is marked as not yet sent and has the Trash menu.
  readonly trashed?: boolean;
  /// Kept for the list's life, so a block is rendered again only for its own drafts.
  readonly actions: DraftListActions;
  /// What the rows' menus are built from besides the draft (see `RowMenuInputs`).
  readonly menuInputs: unknown;
}

interface BlockProps {
  readonly drafts: readonly LocalDocument[];
  /// The open draft's localId when it is in this block, else null: opening another draft
  /// renders only the blocks it leaves and enters.
  readonly activeLocalId: string | null;
  readonly trashed: boolean;
  readonly actions: DraftListActions;
}

function sameBlock(before: BlockProps, after: BlockProps): boolean {
  return (
    before.activeLocalId === after.activeLocalId &&
    before.trashed === after.trashed &&
    before.actions === after.actions &&
    before.drafts.length === after.drafts.length &&
    before.drafts.every((draft, at) => draft === after.drafts[at])
  );
}

const DraftRowBlock = memo(function DraftRowBlock({ drafts, activeLocalId, trashed, actions }: BlockProps) {
  return (
    <>
      {drafts.map((draft) => {
        const gone = !trashed && isGoneOnServer(draft);
        const marker = trashed ? TRASH_TEXT.unsentMarker : gone ? (hasUnsentWork(draft) ? GONE_UNSENT : GONE_SENT) : null;
        return (
          <DraftRow
            key={draft.localId}
            draft={draft}
            active={draft.localId === activeLocalId}
            actions={trashed ? actions.trashed : gone ? actions.gone : actions.draft}
            marker={marker}
          />
        );
      })}
    </>
  );
}, sameBlock);

/// The list's rows, without the list element: the caller's `ul` holds them, and an empty item
/// after them stands in for the rows not rendered yet.
export function DraftRowList({ drafts, scroller, activeLocalId, trashed = false, actions, menuInputs }: DraftRowListProps) {
  const rest = useRef<HTMLLIElement>(null);
  // A block at a time: a block fills the sidebar's view and a view below it.
  const current = activeLocalId === null ? -1 : drafts.findIndex((draft) => draft.localId === activeLocalId);
  const near = useRowsNearView(drafts.length, scroller, rest, ROWS_PER_BLOCK, current < 0 ? null : current);
  const { shown } = near;
  const blocks: LocalDocument[][] = [];
  for (let start = 0; start < shown; start += ROWS_PER_BLOCK) blocks.push(drafts.slice(start, Math.min(shown, start + ROWS_PER_BLOCK)));
  return (
    <RowMenuInputs.Provider value={menuInputs}>
      {blocks.map((block, at) => (
        <DraftRowBlock
          key={at}
          drafts={block}
          activeLocalId={block.some((draft) => draft.localId === activeLocalId) ? activeLocalId : null}
          trashed={trashed}
          actions={actions}
        />
      ))}
      {shown < drafts.length ? <RowsRest ref={rest} className="sidebar__rest" rows={near} /> : null}
    </RowMenuInputs.Provider>
  );
}
