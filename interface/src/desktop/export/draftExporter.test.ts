import { describe, expect, it } from "vitest";

import type { ExportFile } from "../../session";
import { createDraftExporter } from "./draftExporter";
import type { ExportSentence } from "./exportSentences";
import { exportToFile } from "./exportToFile";
import type { RunExport } from "./hostExport";
import { fakeSteps, pdfFile, type StepScript } from "./testing/fakeSteps";
import { deferred } from "../../testing/deferred";

/// An exporter over traced fake steps; `saveNow` and the service fetch are traced too.
function setup(script: StepScript = {}, saveNow: () => Promise<void> = async () => undefined) {
  const fake = fakeSteps(script);
  const said: ExportSentence[] = [];
  const run: RunExport = (target, format, fetchBytes) => exportToFile(target, format, { ...fake.steps, fetchBytes });
  const exporter = createDraftExporter(() => ({
    run,
    saveNow: async () => {
      fake.trace.push("save-now");
      await saveNow();
    },
    fetchDraft: async (id, format): Promise<ExportFile> => {
      fake.trace.push(`service:${id}:${format}`);
      if (script.file instanceof Error) throw script.file;
      return script.file ?? pdfFile();
    },
    say: (sentence) => said.push(sentence),
  }));
  return { exporter, said, trace: fake.trace };
}

describe("createDraftExporter", () => {
  it("commits the open words before asking the service, then says where it saved", async () => {
    const { exporter, said, trace } = setup({ chosen: "/home/poet/dusk.pdf" });
    const result = await exporter.exportDraft({ id: 7, title: "Dusk" }, "pdf");
    expect(trace).toEqual(["save:dusk.pdf:pdf", "save-now", "service:7:pdf", "write:/home/poet/dusk.pdf"]);
    expect(result).toEqual({ kind: "saved", filename: "dusk.pdf", folder: "/home/poet" });
    expect(said).toEqual([{ text: "Saved dusk.pdf in /home/poet.", tone: "polite", whole: true }]);
    expect(exporter.running).toBe(false);
  });

  it("stops before the service when the hand-over fails", async () => {
    const { exporter, said, trace } = setup({}, async () => {
      throw new Error("hand_over_failed:not_saved");
    });
    await exporter.exportDraft({ id: 7, title: "Dusk" }, "docx");
    expect(trace).toEqual(["save:dusk.docx:docx", "save-now"]);
    expect(said).toEqual([{ text: "The export could not be made. Nothing changed.", tone: "alert" }]);
    expect(exporter.running).toBe(false);
  });

  it("does nothing for a draft the service does not have yet", async () => {
    const { exporter, said, trace } = setup();
    expect(await exporter.exportDraft({ id: null, title: "New" }, "pdf")).toBeNull();
    expect(trace).toEqual([]);
    expect(said).toEqual([]);
  });

  it("runs one draft export at a time and clears the mark when it ends", async () => {
    const gate = deferred<void>();
    const { exporter, trace } = setup({}, () => gate.promise);
    const marks: boolean[] = [];
    exporter.subscribe(() => marks.push(exporter.running));

    const first = exporter.exportDraft({ id: 7, title: "Dusk" }, "pdf");
    expect(exporter.running).toBe(true);
    expect(await exporter.exportDraft({ id: 8, title: "Dawn" }, "pdf")).toBeNull();
    gate.resolve();
    await first;
    expect(marks).toEqual([true, false]);
    expect(trace.filter((step) => step.startsWith("service:"))).toEqual(["service:7:pdf"]);
  });

  it("says nothing when the writer cancels", async () => {
    const { exporter, said } = setup({ chosen: null });
    expect(await exporter.exportDraft({ id: 7, title: "Dusk" }, "pdf")).toEqual({ kind: "cancelled" });
    expect(said).toEqual([]);
  });
});
