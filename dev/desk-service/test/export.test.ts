/// Exported files are real files a reader opens: the DOCX a zip whose parts inflate to what their
/// CRCs say, with a paragraph per line; the PDF with real pages and lines wrapped to the page.

import { crc32, inflateRawSync } from "node:zlib";
import { beforeEach, describe, expect, it } from "vitest";
import { ErrorEnvelope, filenameFromContentDisposition } from "../src/contract";
import { renderPdf } from "../src/export/pdf";
import { type Harness, useHarness } from "./harness";
import { readPdfText } from "./pdf-text";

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
    const method = zip.readUInt16LE(at + 10);
    const packed = zip.readUInt32LE(at + 20);
    const size = zip.readUInt32LE(at + 24);
    const nameLength = zip.readUInt16LE(at + 28);
    const local = zip.readUInt32LE(at + 42);
    const name = zip.subarray(at + 46, at + 46 + nameLength).toString("utf8");
    expect(zip.readUInt32LE(local)).toBe(0x04034b50);
    const dataAt = local + 30 + zip.readUInt16LE(local + 26) + zip.readUInt16LE(local + 28);
    const stored = zip.subarray(dataAt, dataAt + packed);
    const data = method === 0 ? stored : inflateRawSync(stored);
    expect(data.length).toBe(size);
    expect(crc32(data)).toBe(crc);
    files.set(name, data.toString("utf8"));
    at += 46 + nameLength;
  }
  return files;
}

/// The text of each paragraph of a Word document body, in order.
function paragraphs(documentXml: string): string[] {
  return [...documentXml.matchAll(/<w:p>([\s\S]*?)<\/w:p>|<w:p [^>]*>([\s\S]*?)<\/w:p>/g)].map((p) =>
    [...(p[1] ?? p[2] ?? "").matchAll(/<w:t[^>]*>([^<]*)<\/w:t>/g)].map((t) => t[1]).join(""),
  );
}

describe("exports", () => {
  const harness = useHarness();
  beforeEach(() => harness().service.control.reset());

  const get = (h: Harness, query: string) => fetch(`${h.service.url}/api/desk/export/?${query}`, { headers: { authorization: `Bearer ${h.token}` } });

  it("renders a draft as a DOCX with its title and a paragraph per line, named after it", async () => {
    const h = harness();
    const poem = h.service.control.drafts().find((d) => d.kind === "poem");
    h.service.control.editDraft(poem?.id ?? 0, { text: "first & <second>\n\nthird", title: "Élégie № 5" });
    const res = await get(h, `draft=${poem?.id}&format=docx`);
    expect(res.status).toBe(200);
    expect(filenameFromContentDisposition(res.headers.get("content-disposition"))).toBe("elegie-no-5.docx");
    const files = unzip(Buffer.from(await res.arrayBuffer()));
    expect(files.get("[Content_Types].xml")).toContain("wordprocessingml.document.main+xml");
    const document = files.get("word/document.xml") ?? "";
    expect(paragraphs(document)).toEqual(["Élégie № 5", "first &amp; &lt;second&gt;", "", "third"]);
  });

  it("renders a book as a PDF with every piece from a page of its own, in the book's order", async () => {
    const h = harness();
    const book = [...h.service.control.state.projects.values()][0];
    const pieces = [...h.service.control.state.drafts.values()].filter((d) => d.projectId === book?.id).sort((a, b) => a.position - b.position);
    const res = await get(h, `project=${book?.id}&format=pdf`);
    expect(res.headers.get("content-type")).toBe("application/pdf");
    const pdf = readPdfText(Buffer.from(await res.arrayBuffer()));
    expect(pdf.pageCount).toBe(1 + pieces.length);
    expect(pdf.pages.map((page) => page[0])).toEqual([book?.title, ...pieces.map((p) => p.title)]);
    expect(pdf.pages[1]?.slice(1)).toEqual(pieces[0]?.body.split("\n"));
  });

  it("wraps a long line to the page and runs a long text on over real pages", async () => {
    const long = Array.from({ length: 60 }, (_, i) => `word${i}`).join(" ");
    const lines = Array.from({ length: 120 }, (_, i) => `line ${i} — it’s “so”`);
    const pdf = readPdfText(await renderPdf([{ title: "Élégie № 5", text: [long, ...lines].join("\n") }]));
    expect(pdf.pageCount).toBeGreaterThanOrEqual(3);
    expect(pdf.pages).toHaveLength(pdf.pageCount);
    const drawn = pdf.pages.flat();
    expect(drawn[0]).toBe("Élégie № 5");
    const wrapped = drawn.slice(1, drawn.indexOf("line 0 — it’s “so”"));
    expect(wrapped.length).toBeGreaterThan(1);
    expect(wrapped.map((l) => l.trim()).join(" ")).toBe(long);
    expect(drawn.slice(1 + wrapped.length)).toEqual(lines);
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
