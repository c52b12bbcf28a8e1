// @vitest-environment jsdom
import { act, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import type { ExportFile } from "../../session";
import type { ExportResult } from "./exportToFile";
import { useDraftExport, type DraftExportInputs, type DraftExportValue } from "./useDraftExport";
import { pdfFile } from "./testing/fakeSteps";

const flush = () => act(async () => await new Promise((r) => setTimeout(r, 0)));

function mount(initial: Partial<DraftExportInputs>) {
  const trace: string[] = [];
  const seen: { value: DraftExportValue | null } = { value: null };
  let finish: (result: ExportResult) => void = () => undefined;
  let props: DraftExportInputs = {
    open: { id: 4, title: "Dusk" },
    capability: "available",
    online: true,
    saveNow: async () => void trace.push("save-now"),
    fetchDraft: async (): Promise<ExportFile> => pdfFile(),
    say: (sentence) => trace.push(`say:${sentence.text}`),
    run: (target, format) => {
      trace.push(`run:${target.kind}:${target.id}:${format}`);
      return new Promise((resolve) => (finish = resolve));
    },
    ...initial,
  };
  function Probe(p: DraftExportInputs) {
    seen.value = useDraftExport(p);
    return null;
  }
  const view = render(<Probe {...props} />);
  const update = (changes: Partial<DraftExportInputs>) => {
    props = { ...props, ...changes };
    view.rerender(<Probe {...props} />);
  };
  return { trace, update, value: () => seen.value!, finish: (r: ExportResult) => finish(r) };
}

describe("useDraftExport", () => {
  it("disables the export items while a draft export runs and says how it ended", async () => {
    const app = mount({});
    expect(app.value()).toMatchObject({ gate: { canExport: true, reason: null }, running: false, itemsEnabled: true });

    act(() => app.value().exportDraft({ id: 4, title: "Dusk" }, "docx"));
    await flush();
    expect(app.value()).toMatchObject({ running: true, itemsEnabled: false });
    act(() => app.value().exportDraft({ id: 4, title: "Dusk" }, "pdf"));

    app.finish({ kind: "saved", filename: "dusk.docx", folder: "/home/poet" });
    await flush();
    expect(app.value()).toMatchObject({ running: false, itemsEnabled: true });
    expect(app.trace).toEqual(["run:draft:4:docx", "say:Saved dusk.docx in /home/poet."]);
  });

  it.each<[string, Partial<DraftExportInputs>, { canExport: boolean; reason: string | null }]>([
    ["no open draft", { open: null }, { canExport: false, reason: null }],
    ["a draft without a server id", { open: { id: null, title: "New" } }, { canExport: false, reason: null }],
    ["offline", { online: false }, { canExport: false, reason: "Needs a connection" }],
    ["no export capability", { capability: "absent" }, { canExport: false, reason: "Soon" }],
  ])("closes the gate with %s", (_, changes, gate) => {
    const app = mount(changes);
    expect(app.value().gate).toEqual(gate);
    expect(app.value().itemsEnabled).toBe(false);
  });
});
