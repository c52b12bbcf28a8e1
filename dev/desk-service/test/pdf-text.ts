/// Reads back what a PDF of the stand-in shows: its pages, and on each the lines of text as
/// drawn, decoded through the embedded font's ToUnicode map. Enough for the files pdfkit writes
/// with one embedded face; not a general PDF reader.

import { inflateSync } from "node:zlib";

interface PdfStream {
  readonly dict: string;
  readonly data: Buffer;
}

function streams(pdf: Buffer): PdfStream[] {
  const text = pdf.toString("latin1");
  const found: PdfStream[] = [];
  const marker = /<<((?:(?!>>\s*stream)[\s\S])*)>>\s*stream\r?\n/g;
  for (let m = marker.exec(text); m !== null; m = marker.exec(text)) {
    const dict = m[1] as string;
    const length = Number(/\/Length (\d+)/.exec(dict)?.[1]);
    const start = m.index + m[0].length;
    const raw = pdf.subarray(start, start + length);
    found.push({ dict, data: dict.includes("/FlateDecode") ? inflateSync(raw) : raw });
  }
  return found;
}

/// Glyph id → text, from `beginbfrange` arrays and single `beginbfchar` entries.
function toUnicode(cmap: string): Map<number, string> {
  const map = new Map<number, string>();
  const hexText = (hex: string) => String.fromCharCode(...(hex.match(/.{4}/g) ?? []).map((h) => parseInt(h, 16)));
  for (const m of cmap.matchAll(/<([0-9a-f]+)> <([0-9a-f]+)> \[([^\]]*)\]/gi)) {
    const start = parseInt(m[1] as string, 16);
    [...(m[3] as string).matchAll(/<([0-9a-f]+)>/gi)].forEach((u, i) => map.set(start + i, hexText(u[1] as string)));
  }
  for (const m of cmap.matchAll(/^<([0-9a-f]{4})> <([0-9a-f]+)>$/gim)) map.set(parseInt(m[1] as string, 16), hexText(m[2] as string));
  return map;
}

export interface PdfText {
  /// The page count the page tree declares.
  readonly pageCount: number;
  /// Per page, each text-showing operation decoded: one entry per drawn line.
  readonly pages: string[][];
}

export function readPdfText(pdf: Buffer): PdfText {
  const all = streams(pdf);
  const cmap = all.map((s) => s.data.toString("latin1")).find((s) => s.includes("beginbfrange"));
  if (cmap === undefined) throw new Error("no ToUnicode map");
  const glyphs = toUnicode(cmap);
  const decode = (hex: string) => (hex.match(/.{4}/g) ?? []).map((g) => glyphs.get(parseInt(g, 16)) ?? "\ufffd").join("");
  const pages = all
    .map((s) => s.data.toString("latin1"))
    .filter((s) => /\bTJ\b/.test(s) && !s.includes("begincmap"))
    .map((content) =>
      [...content.matchAll(/\[((?:<[0-9a-f]*>|\s|-?[\d.]+)*)\] TJ/gi)].map((op) =>
        [...(op[1] as string).matchAll(/<([0-9a-f]*)>/gi)].map((h) => decode(h[1] as string)).join(""),
      ),
    );
  const count = Number(/\/Type \/Pages[\s\S]*?\/Count (\d+)/.exec(pdf.toString("latin1"))?.[1]);
  return { pageCount: count, pages };
}
