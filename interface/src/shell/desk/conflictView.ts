/// What the conflict panel shows for a draft in conflict. Pure: reads the draft, the limit and
/// the clock it is given.

import { docToText, jsonEqual, normaliseTitle, textToDoc } from "../../contract";
import { parseTimestamp } from "../../contract/time";
import { clampTitle, type LocalDocument } from "../../writing-core";
import { conflictLineDiff, type DiffLine } from "./conflictLineDiff";

export type ConflictSide = {
  title: string | null;
  lines: DiffLine[];
  empty: boolean;
  /// The time the side was last changed, as stored.
  when: string;
};

export type ConflictView = {
  mine: ConflictSide;
  theirs: ConflictSide;
  theirsNewer: boolean;
  /// Length of the stored local text in UTF-16 units.
  length: number;
  over: boolean;
  shorten: boolean;
  unpreserved: boolean;
  localOnly: boolean;
};

type ConflictedDoc = LocalDocument & { conflict: NonNullable<LocalDocument["conflict"]> };

function theirsIsNewer(theirsAt: string, mineAt: string): boolean {
  const theirs = parseTimestamp(theirsAt);
  const mine = parseTimestamp(mineAt);
  // A time that cannot be read cannot prove the writer's side newer, so the service's side leads.
  if (theirs === null || mine === null) return true;
  return theirs >= mine;
}

function titlesDiffer(serverTitle: string | null | undefined, localTitle: string): boolean {
  return typeof serverTitle === "string" && normaliseTitle(serverTitle) !== normaliseTitle(localTitle);
}

function shownTitle(title: string): string {
  return normaliseTitle(title);
}

/// The panel's reading of `doc`, whose conflict must be set.
export function conflictView(doc: ConflictedDoc, bodyLimit: number, editorOpen: boolean): ConflictView {
  const { conflict } = doc;
  const mineText = docToText(doc.contentJson);
  // A service copy without a tree carries its words as plain text.
  const theirsText = docToText(conflict.server.contentJson ?? textToDoc(conflict.server.body));
  const diff = conflictLineDiff(mineText, theirsText);
  const differ = titlesDiffer(conflict.server.title, doc.title);
  const length = mineText.length;
  const over = length > bodyLimit;
  const shorten = over || editorOpen;
  const unpreserved =
    conflict.blocked === "unpreserved_local" ||
    !conflict.preserved ||
    !jsonEqual(doc.contentJson, conflict.mine.contentJson) ||
    clampTitle(doc.title) !== clampTitle(conflict.mine.title);
  return {
    mine: { title: differ ? shownTitle(doc.title) : null, lines: diff.mine, empty: mineText === "", when: doc.editedAt },
    theirs: {
      title: differ ? shownTitle(conflict.server.title) : null,
      lines: diff.theirs,
      empty: theirsText === "",
      when: conflict.server.updatedAt,
    },
    theirsNewer: theirsIsNewer(conflict.server.updatedAt, doc.editedAt),
    length,
    over,
    shorten,
    unpreserved,
    localOnly: unpreserved && !shorten,
  };
}
