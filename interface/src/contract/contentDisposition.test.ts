import { describe, expect, it } from "vitest";
import { filenameFromContentDisposition } from "./contentDisposition";

describe("filenameFromContentDisposition", () => {
  it.each([
    [null, null],
    [undefined, null],
    ["", null],
    ["attachment", null],
    ['attachment; filename=""', null],
    ['attachment; filename="Heron.docx"', "Heron.docx"],
    ["attachment; filename=Heron.pdf; size=10", "Heron.pdf"],
    ["attachment; filename*=UTF-8''Water%20Birds.pdf", "Water Birds.pdf"],
    ["attachment; FILENAME*=utf-8''%E2%80%9CHeron%E2%80%9D.docx", "\u201cHeron\u201d.docx"],
    ['attachment; filename="100%ZZ.pdf"', "100%ZZ.pdf"],
    ["attachment; filename*=UTF-8''%E2%80.pdf", "%E2%80.pdf"],
    ["attachment; filename*=UTF-8''first.pdf; filename=\"second.pdf\"", "first.pdf"],
    ["attachment; filename=\"second.pdf\"; filename*=UTF-8''first.pdf", "second.pdf"],
  ])("%j → %j", (value, name) => {
    expect(filenameFromContentDisposition(value)).toBe(name);
  });
});
