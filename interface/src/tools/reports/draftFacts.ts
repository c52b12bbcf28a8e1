/// The facts about the open draft that the tab's gates read, taken once from its stored record.

import { docToText, reviewTextLength } from "../../contract";
import type { LocalDocument } from "../../writing-core";

export interface DraftFacts {
  /// The draft has a server id and a revision on the service.
  onService: boolean;
  /// Its plain text is blank after trimming.
  empty: boolean;
  /// Not empty, and the trimmed text holds no line break.
  singleLine: boolean;
  inConflict: boolean;
  /// The length the review tools' limits measure (a CR LF pair counted once).
  reviewLength: number;
  /// The plain text's length in UTF-16 code units, as read-aloud's limit counts it.
  plainLength: number;
}

/// The gates' view of a draft.
export function draftFacts(doc: Pick<LocalDocument, "id" | "serverRev" | "contentJson" | "syncState">): DraftFacts {
  const text = docToText(doc.contentJson);
  const trimmed = text.trim();
  const empty = trimmed === "";
  return {
    onService: doc.id !== null && doc.serverRev !== null,
    empty,
    singleLine: !empty && !/[\r\n]/.test(trimmed),
    inConflict: doc.syncState === "conflict",
    reviewLength: reviewTextLength(text),
    plainLength: text.length,
  };
}
