/// The default file name of an export. Pure.

import type { ExportFormat } from "./exportFormat";

const MAX_STEM = 80;
const COMBINING_MARKS = /\p{M}/gu;
const NOT_NAME_CHARACTERS = /[^a-z0-9]+/g;
const EDGE_HYPHENS = /^-+|-+$/g;
const TRAILING_HYPHENS = /-+$/;

/// A plain lower-case stem from the title (accents dropped, every other run of characters one
/// "-", at most 80 characters; "untitled" when nothing is left) and the format's extension.
export function exportFileName(title: string, format: ExportFormat): string {
  const plain = title.normalize("NFKD").replace(COMBINING_MARKS, "").toLowerCase();
  const hyphenated = plain.replace(NOT_NAME_CHARACTERS, "-").replace(EDGE_HYPHENS, "");
  const stem = hyphenated.slice(0, MAX_STEM).replace(TRAILING_HYPHENS, "");
  return `${stem === "" ? "untitled" : stem}.${format}`;
}
