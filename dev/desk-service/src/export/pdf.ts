/// A PDF of the sections, through `pdfkit`: A4 pages with margins, lines wrapped to the text
/// width and pages added as the text runs on, each section from a new page. The face is Source
/// Serif 4 from the installed `source-serif` package, embedded and subset, so accents, dashes and
/// curly quotes print as written.

import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import type { ExportSection } from "./section";

const FACE = join(dirname(createRequire(import.meta.url).resolve("source-serif/package.json")), "TTF", "SourceSerif4-Regular.ttf");
const MARGIN = 72;
const TITLE_SIZE = 18;
const TEXT_SIZE = 11;

export async function renderPdf(sections: readonly ExportSection[]): Promise<Buffer> {
  // Loaded on the first export: the package costs the stand-in's start a few hundred ms.
  const { default: PDFDocument } = await import("pdfkit");
  const doc = new PDFDocument({ size: "A4", margin: MARGIN, autoFirstPage: false, info: { Creator: "Lumeno" } });
  const chunks: Buffer[] = [];
  const done = new Promise<Buffer>((resolve, reject) => {
    doc.on("data", (chunk: Buffer) => chunks.push(chunk));
    doc.on("end", () => resolve(Buffer.concat(chunks)));
    doc.on("error", reject);
  });
  doc.registerFont("text", FACE);
  const pages = sections.length === 0 ? [{ title: "", text: "" }] : sections;
  for (const section of pages) {
    doc.addPage();
    doc.font("text").fontSize(TITLE_SIZE).text(section.title);
    doc.moveDown();
    doc.fontSize(TEXT_SIZE);
    for (const line of section.text.split("\n")) {
      // An empty string draws nothing; a blank line still takes its height.
      if (line.trim() === "") doc.moveDown();
      else doc.text(line);
    }
  }
  doc.end();
  return done;
}
