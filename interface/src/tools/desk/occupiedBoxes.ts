/// The boxes on the writing sheet the passage-note control must not cover, read from the page.

import type { Box } from "./affordanceGeometry";

/// The sheet's parts besides the writing that the control must keep clear of.
const OCCUPYING_PARTS = [
  ".writing__title",
  ".banner",
  ".ghost-hints",
  ".passage-note",
  ".passage-note-error",
  ".writing__readonly",
].join(", ");

interface RectLike {
  left: number;
  right: number;
  top: number;
  bottom: number;
  width: number;
  height: number;
}

function lineRects(block: Element): RectLike[] {
  const range = block.ownerDocument.createRange();
  range.selectNodeContents(block);
  // A block's line boxes hug its words, so the control may sit beside a short line.
  if (typeof range.getClientRects === "function") return Array.from(range.getClientRects());
  return [block.getBoundingClientRect()];
}

/// The sheet's inner top-left corner in client coordinates.
export function sheetInnerOrigin(sheet: Element): { left: number; top: number } {
  const rect = sheet.getBoundingClientRect();
  return { left: rect.left + sheet.clientLeft, top: rect.top + sheet.clientTop };
}

/// Every line box of the editor's blocks, then the title, banners, ghost hints, passage note,
/// its error row and read-only text, in sheet coordinates; empty boxes are skipped.
export function occupiedBoxes(sheet: Element): Box[] {
  const origin = sheetInnerOrigin(sheet);
  const rects: RectLike[] = [];
  const editor = sheet.querySelector(".ProseMirror");
  if (editor) for (const block of Array.from(editor.children)) rects.push(...lineRects(block));
  for (const part of Array.from(sheet.querySelectorAll(OCCUPYING_PARTS))) rects.push(part.getBoundingClientRect());
  return rects
    .filter((rect) => rect.width > 0 && rect.height > 0)
    .map((rect) => ({
      left: rect.left - origin.left,
      right: rect.right - origin.left,
      top: rect.top - origin.top,
      bottom: rect.bottom - origin.top,
    }));
}
