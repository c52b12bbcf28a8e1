/// Which drafts quick open lists for a query. Pure.

import type { LocalDocument } from "../writing-core";
import { displayTitle } from "./titles";
import { writerText } from "./writerText";

/// Quick open lists at most this many drafts.
export const QUICK_OPEN_LIMIT = 8;

/// An empty query lists the drafts not set aside; any other finds, set-aside drafts included,
/// those whose display title or stored words hold it, whatever the case. In the given order.
export function quickOpenMatches(documents: readonly LocalDocument[], query: string): LocalDocument[] {
  const needle = query.trim().toLowerCase();
  const matches =
    needle === ""
      ? documents.filter((doc) => !doc.archivedAt)
      : documents.filter(
          (doc) => displayTitle(doc).toLowerCase().includes(needle) || writerText(doc).toLowerCase().includes(needle),
        );
  return matches.slice(0, QUICK_OPEN_LIMIT);
}
