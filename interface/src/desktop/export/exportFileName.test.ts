import { describe, expect, it } from "vitest";

import { exportFileName } from "./exportFileName";

describe("exportFileName", () => {
  const a80 = "a".repeat(80);
  it.each([
    ["Élégie № 5", "docx", "elegie-no-5.docx"],
    ["???", "pdf", "untitled.pdf"],
    ["", "pdf", "untitled.pdf"],
    ["Straße", "docx", "stra-e.docx"],
    ["a".repeat(100), "pdf", `${a80}.pdf`],
    ["  Hello, World!  ", "pdf", "hello-world.pdf"],
    // The 80th character falls on a run of "-", which is cut again after the cut.
    [`${"b".repeat(79)} !c`, "pdf", `${"b".repeat(79)}.pdf`],
    ["Ｆｕｌｌ　Ｗｉｄｔｈ", "docx", "full-width.docx"],
    ["Œuvre — été", "pdf", "uvre-ete.pdf"],
  ] as const)("%j as %s gives %j", (title, format, name) => {
    expect(exportFileName(title, format)).toBe(name);
  });
});
