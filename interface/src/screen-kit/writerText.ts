/// The writer's own words of a draft, for previews and search.

import { docToText } from "../contract";
import type { LocalDocument } from "../writing-core";

// Stored documents are replaced, never changed in place, so one text per document object holds
// for as long as that object lives; lists redraw often and most rows have not changed.
const texts = new WeakMap<object, string>();

/// The plain text of the draft's stored document: what the writer typed, sent or not. (The
/// record's `body` is the text the service last acknowledged, which lags behind while words
/// wait to send.)
export function writerText(doc: Pick<LocalDocument, "contentJson">): string {
  const tree = doc.contentJson;
  const known = texts.get(tree);
  if (known !== undefined) return known;
  const text = docToText(tree);
  texts.set(tree, text);
  return text;
}
