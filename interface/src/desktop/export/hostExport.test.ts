import { afterEach, describe, expect, it } from "vitest";

import { setHostIpcForTests } from "../../host/bridge";
import { runHostExport } from "./hostExport";
import { pdfFile } from "./testing/fakeSteps";

/// A host that answers the dialog with `chosen` and records every call.
function fakeHost(chosen: string | null, writeRefusal?: string) {
  const calls: Array<[string, Record<string, unknown>]> = [];
  setHostIpcForTests({
    invoke: async (name, args) => {
      calls.push([name, args]);
      if (name === "dialog|save") return chosen;
      if (name === "fs|write_file" && writeRefusal) throw new Error(writeRefusal);
      return null;
    },
  });
  return calls;
}

afterEach(() => setHostIpcForTests(null));

describe("runHostExport", () => {
  it("offers the format's one filter and writes the bytes as base64 where the writer chose", async () => {
    const calls = fakeHost("/home/poet/Poems/river.docx");
    const result = await runHostExport({ kind: "project", id: 3, title: "River Book" }, "docx", async () => pdfFile());
    expect(calls).toEqual([
      ["dialog|save", { defaultPath: "river-book.docx", filters: [{ name: "Word document", extensions: ["docx"] }] }],
      ["fs|write_file", { path: "/home/poet/Poems/river.docx", data: "JVBERg==" }],
    ]);
    expect(result).toEqual({ kind: "saved", filename: "river.docx", folder: "/home/poet/Poems" });
  });

  it("fails when the host refuses the write", async () => {
    fakeHost("/home/poet/river.pdf", "not_allowed");
    const result = await runHostExport({ kind: "draft", id: 3, title: "River" }, "pdf", async () => pdfFile());
    expect(result).toMatchObject({ kind: "failed", stage: "write", cause: { code: "not_allowed" } });
  });

  it("fails at the dialog when the host answers with something that is not a path", async () => {
    fakeHost(42 as unknown as string);
    const result = await runHostExport({ kind: "draft", id: 3, title: "River" }, "pdf", async () => pdfFile());
    expect(result).toMatchObject({ kind: "failed", stage: "dialog" });
  });
});
