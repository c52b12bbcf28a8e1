/// When two sets of words are the same, as the reply rules compare them. Pure.

import { jsonEqual, storedTitle, textToDoc, type DocJson, type ServerDocument } from "../contract";
import type { LocalDocument, PendingOp } from "./records";

/// Every title the engine stores: trimmed, cut to 200 code units, blank made "Untitled draft".
export function clampTitle(title: string | null | undefined): string {
  return storedTitle(title);
}

/// The words of a service copy; a copy without a tree is read from its plain text.
export function copyContent(copy: ServerDocument): DocJson {
  return copy.contentJson ?? textToDoc(copy.body);
}

/// The operation still carries the record's words (an archive carries none, so always does).
export function opWordsEqual(op: PendingOp, record: LocalDocument): boolean {
  const payload = op.payload;
  if (payload.type === "archive") return true;
  return payload.title === record.title && jsonEqual(payload.contentJson, record.contentJson);
}

/// The record holds the service copy's words.
export function recordWordsEqualCopy(record: LocalDocument, copy: ServerDocument): boolean {
  return jsonEqual(record.contentJson, copyContent(copy)) && clampTitle(record.title) === clampTitle(copy.title);
}
