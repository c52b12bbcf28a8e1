import { describe, expect, it } from "vitest";

import { HostCallError } from "../../host/bridge";
import { DeskApiError } from "../../session";
import { exportResultSentence } from "./exportSentences";
import { exportToFile, type ExportTarget } from "./exportToFile";
import { fakeSteps, pdfFile } from "./testing/fakeSteps";

const draft: ExportTarget = { kind: "draft", id: 12, title: "Élégie № 5" };

describe("exportToFile", () => {
  it("asks where, then fetches, then writes the whole rendering there", async () => {
    const { steps, trace, written } = fakeSteps({ chosen: "/home/poet/Poems/elegie.pdf" });
    const result = await exportToFile(draft, "pdf", steps);
    expect(trace).toEqual(["save:elegie-no-5.pdf:pdf", "fetch", "write:/home/poet/Poems/elegie.pdf"]);
    expect(written).toEqual([{ path: "/home/poet/Poems/elegie.pdf", bytes: [0x25, 0x50, 0x44, 0x46] }]);
    expect(result).toEqual({ kind: "saved", filename: "elegie.pdf", folder: "/home/poet/Poems" });
    expect(exportResultSentence(result)).toEqual({ text: "Saved elegie.pdf in /home/poet/Poems.", tone: "polite", whole: true });
  });

  it("sends nothing to the service when the writer cancels, and says nothing", async () => {
    const { steps, trace } = fakeSteps({ chosen: null });
    const result = await exportToFile(draft, "docx", steps);
    expect(trace).toEqual(["save:elegie-no-5.docx:docx"]);
    expect(result).toEqual({ kind: "cancelled" });
    expect(exportResultSentence(result)).toBeNull();
  });

  it.each([
    ["the dialog fails", { chosen: new HostCallError("dialog_failed") }, "dialog", ["save:elegie-no-5.pdf:pdf"]],
    ["the rendering is refused", { file: new DeskApiError("forbidden", { status: 403 }) }, "fetch", ["save:elegie-no-5.pdf:pdf", "fetch"]],
    ["the rendering times out", { file: new DeskApiError("timeout") }, "fetch", ["save:elegie-no-5.pdf:pdf", "fetch"]],
    [
      "the write is refused",
      { written: new HostCallError("not_allowed") },
      "write",
      ["save:elegie-no-5.pdf:pdf", "fetch", "write:/home/poet/out.pdf"],
    ],
  ] as const)("fails with one sentence when %s", async (_, script, stage, trace) => {
    const fake = fakeSteps(script);
    const result = await exportToFile(draft, "pdf", fake.steps);
    expect(result).toMatchObject({ kind: "failed", stage });
    expect(fake.trace).toEqual(trace);
    expect(fake.written).toEqual([]);
    expect(exportResultSentence(result)).toEqual({ text: "The export could not be made. Nothing changed.", tone: "alert" });
  });

  it.each([
    ["a Windows-style path", "C:\\Users\\poet\\elegie.pdf", pdfFile("served.pdf"), "elegie.pdf", "C:\\Users\\poet"],
    ["a path ending in a separator, with a served name", "/home/poet/", pdfFile("Élégie.pdf"), "Élégie.pdf", "/home/poet"],
    ["a path ending in a separator, without one", "/home/poet/", pdfFile(null), "elegie-no-5.pdf", "/home/poet"],
    ["a file at the root", "/elegie.pdf", pdfFile(null), "elegie.pdf", "/"],
    ["a bare name", "elegie.pdf", pdfFile(null), "elegie.pdf", null],
  ])("names the saved file and its folder from %s", async (_, chosen, file, filename, folder) => {
    const { steps } = fakeSteps({ chosen, file });
    expect(await exportToFile(draft, "pdf", steps)).toEqual({ kind: "saved", filename, folder });
  });
});
