/// A Word document of the sections, through the `docx` library: each section's title as a
/// heading and each line of its text as a paragraph (blank lines kept, so stanzas stay apart);
/// every section after the first starts on a new page.

import type { ExportSection } from "./section";

type Docx = typeof import("docx");

// Characters XML 1.0 forbids would make a word processor refuse the whole file.
const NOT_XML = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]/g;

function sectionParagraphs({ HeadingLevel, Paragraph, TextRun }: Docx, section: ExportSection, first: boolean) {
  const heading = new Paragraph({
    heading: HeadingLevel.HEADING_1,
    pageBreakBefore: !first,
    children: [new TextRun(section.title.replace(NOT_XML, ""))],
  });
  const lines = section.text === "" ? [] : section.text.split("\n");
  return [heading, ...lines.map((line) => new Paragraph({ children: [new TextRun(line.replace(NOT_XML, ""))] }))];
}

export async function renderDocx(sections: readonly ExportSection[]): Promise<Buffer> {
  // Loaded on the first export: the package costs the stand-in's start a few dozen ms.
  const docx = await import("docx");
  const document = new docx.Document({
    creator: "Lumeno",
    sections: [{ children: sections.flatMap((s, i) => sectionParagraphs(docx, s, i === 0)) }],
  });
  return docx.Packer.toBuffer(document);
}
