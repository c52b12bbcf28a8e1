/// A Word document of the sections, through the `docx` library: each section's title as a
/// heading and each line of its text as a paragraph (blank lines kept, so stanzas stay apart);
/// every section after the first starts on a new page.

import { Document, HeadingLevel, Packer, Paragraph, TextRun } from "docx";
import type { ExportSection } from "./section";

// Characters XML 1.0 forbids would make a word processor refuse the whole file.
const NOT_XML = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]/g;

function sectionParagraphs(section: ExportSection, first: boolean): Paragraph[] {
  const heading = new Paragraph({
    heading: HeadingLevel.HEADING_1,
    pageBreakBefore: !first,
    children: [new TextRun(section.title.replace(NOT_XML, ""))],
  });
  const lines = section.text === "" ? [] : section.text.split("\n");
  return [heading, ...lines.map((line) => new Paragraph({ children: [new TextRun(line.replace(NOT_XML, ""))] }))];
}

export async function renderDocx(sections: readonly ExportSection[]): Promise<Buffer> {
  const document = new Document({
    creator: "Lumeno",
    sections: [{ children: sections.flatMap((s, i) => sectionParagraphs(s, i === 0)) }],
  });
  return Packer.toBuffer(document);
}
