/// Exported files are real files: the DOCX is a zip whose parts inflate to what their CRCs say
/// and hold the words, the PDF's cross-reference table points at its objects.

import { crc32, inflateRawSync } from "node:zlib";
import { beforeEach, describe, expect, it } from "vitest";
import { ErrorEnvelope, filenameFromContentDisposition } from "../src/contract";
import { renderPdf } from "../src/export/pdf";
import { type Harness, useHarness } from "./harness";

/// Reads every entry through the central directory, as a word processor would.
function unzip(zip: Buffer): Map<string, string> {
  const end = zip.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  expect(end).toBeGreaterThan(0);
  const count = zip.readUInt16LE(end + 10);
  let at = zip.readUInt32LE(end + 16);
  const files = new Map<string, string>();
  for (let i = 0; i < count; i++) {
    expect(zip.readUInt32LE(at)).toBe(0x02014b50);
    const crc = zip.readUInt32LE(at + 16);
    const packed = zip.readUInt32LE(at + 20);
    const size = zip.readUInt32LE(at + 24);
    const nameLength = zip.readUInt16LE(at + 28);
    const local = zip.readUInt32LE(at + 42);
    const name = zip.subarray(at + 46, at + 46 + nameLength).toString("utf8");
    expect(zip.readUInt32LE(local)).toBe(0x04034b50);
    const dataAt = local + 30 + zip.readUInt16LE(local + 26) + zip.readUInt16LE(local + 28);
    const data = inflateRawSync(zip.subarray(dataAt, dataAt + packed));
    expect(data.length).toBe(size);
    expect(crc32(data)).toBe(crc);
    files.set(name, data.toString("utf8"));
    at += 46 + nameLength;
  }
  return files;
}

function checkXref(pdf: Buffer): void {
  const text = pdf.toString("latin1");
  expect(text.startsWith("%PDF-1.")).toBe(true);
  expect(text.trimEnd().endsWith("%%EOF")).toBe(true);
  const xrefAt = Number(/startxref\n(\d+)\n/.exec(text)?.[1]);
  expect(text.slice(xrefAt, xrefAt + 4)).toBe("xref");
  const offsets = [...text.slice(xrefAt).matchAll(/^(\d{10}) 00000 n $/gm)].map((m) => Number(m[1]));
  offsets.forEach((offset, i) => expect(text.slice(offset).startsWith(`${i + 1} 0 obj`)).toBe(true));
}

describe("exports", () => {
  const harness = useHarness();
  beforeEach(() => harness().service.control.reset());

  const get = (h: Harness, query: string) => fetch(`${h.service.url}/api/desk/export/?${query}`, { headers: { authorization: `Bearer ${h.token}` } });

  it("renders a draft as a DOCX holding its title and lines, named after it", async () => {
    const h = harness();
    const poem = h.service.control.drafts().find((d) => d.kind === "poem");
    h.service.control.editDraft(poem?.id ?? 0, { text: "first & <second>\nthird", title: "Élégie № 5" });
    const res = await get(h, `draft=${poem?.id}&format=docx`);
    expect(res.status).toBe(200);
    expect(filenameFromContentDisposition(res.headers.get("content-disposition"))).toBe("elegie-no-5.docx");
    const files = unzip(Buffer.from(await res.arrayBuffer()));
    expect([...files.keys()]).toEqual(["[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels", "word/document.xml"]);
    const document = files.get("word/document.xml") ?? "";
    expect(document).toContain("Élégie № 5");
    expect(document).toContain("first &amp; &lt;second&gt;");
    expect(document).toContain(">third<");
  });

  it("renders a book as a PDF whose cross-reference table is right", async () => {
    const h = harness();
    const book = [...h.service.control.state.projects.values()][0];
    const res = await get(h, `project=${book?.id}&format=pdf`);
    expect(res.headers.get("content-type")).toBe("application/pdf");
    checkXref(Buffer.from(await res.arrayBuffer()));
  });

  it("breaks long texts over pages and escapes PDF string delimiters", () => {
    const lines = Array.from({ length: 120 }, (_, i) => `line (${i}) \\ ok`).join("\n");
    const pdf = renderPdf([{ title: "Long", text: lines }]);
    checkXref(pdf);
    expect(pdf.toString("latin1")).toContain("/Count 3");
    expect(pdf.toString("latin1")).toContain("(line \\(0\\) \\\\ ok) Tj");
  });

  it.each([
    ["it\u2019s", "(it\x92s) Tj"],
    ["\u201cso\u201d \u2014 \u00e9", "(\x93so\x94 \x97 \xe9) Tj"],
    ["\u2713 \u0085", "(? ?) Tj"],
  ])("writes %s in the font's encoding as %s", (line, wire) => {
    expect(renderPdf([{ title: "t", text: line }]).toString("latin1")).toContain(wire);
  });

  it.each([
    ["draft=101&format=rtf", 400],
    ["draft=101", 400],
    ["draft=101&project=21&format=pdf", 400],
    ["draft=99999&format=pdf", 404],
  ])("refuses %s with %i", async (query, status) => {
    const res = await get(harness(), query);
    expect(res.status).toBe(status);
    expect(ErrorEnvelope.safeParse(await res.json()).success).toBe(true);
  });
});
