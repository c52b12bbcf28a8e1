/// The conflict panel's sentences. Pure: the device word is passed in, so each platform's wording
/// can be checked anywhere.

import { deviceLabel, type OsFamily } from "../../contract/os";

const THOUSANDS = new Intl.NumberFormat("en-US");

/// "Mac", "PC" or "computer": the device phrase without its leading "On this ".
export function deviceWord(os?: OsFamily): string {
  return deviceLabel(os).replace(/^On this /, "");
}

function count(n: number): string {
  return THOUSANDS.format(n);
}

export const CONFLICT_TEXT = {
  panelLabel: "Two versions of this piece",
  heading: "This piece changed on another device",
  theirsLabel: "On another device",
  newer: "Newer",
  empty: "(empty)",
  showAll: "Show all",
  keepMine: "Keep this version",
  useTheirs: "Use the other version",
  bothSafe: "Both versions are safe. Choose which one to keep writing in.",
  trimming:
    "Shorten this version in the editor until it's within the limit. Anything you cut isn't kept. Copy what you want to hold on to first.",
  history: "The version you don't keep is saved in your history.",
} as const;

export const conflictSentences = (device: string) => ({
  overLimit: `The other version is safe. This one is only on this ${device}, and it's too long to keep.`,
  localOnly: `The other version is safe. This one is only on this ${device}, so it's the one you can keep.`,
  temporary: `Couldn't finish just now — your writing is safe on this ${device}; try again shortly.`,
  notSaved: `The shortened version couldn't be saved on this ${device}, so it hasn't been kept yet. Try again.`,
  cannotReplace: `The writing on this ${device} isn't saved anywhere else yet, so the other version can't replace it.`,
  onlyKept: `The writing on this ${device} isn't saved anywhere else yet, so it can only be kept.`,
});

export function stillLongNote(limit: number): string {
  return `It's still longer than ${count(limit)} characters, so it can't be kept yet. Shorten it further, then try again.`;
}

export function cutNote(length: number, limit: number): string {
  const excess = Math.max(0, length - limit);
  return `Cut ${count(excess)} characters to keep it. This version is ${count(length)} characters, and this piece's limit is ${count(limit)}.`;
}
