import { describe, expect, it } from "vitest";

import { replySamples } from "../../contract/samples";
import { ToolRunRefusal } from "../../session/toolRunRefusal";
import type { ToolRunDocRef, ToolRunHost } from "../../session/toolRunner";
import { runAnalysis } from "./runAnalysis";

function host(doc: ToolRunDocRef, result: object = replySamples.CraftAnalysis) {
  const sent: unknown[] = [];
  const fake: ToolRunHost = {
    api: {
      runTool: async (draftId, toolKey, request) => {
        sent.push({ draftId, toolKey, request });
        return { outcome: "ran", runId: request.runId, cached: true, result };
      },
    },
    flush: async () => undefined,
    pull: async () => undefined,
    readDoc: () => doc,
    newRunId: () => "run-00000001",
    record: () => undefined,
  };
  return { fake, sent };
}

const settled: ToolRunDocRef = { draftId: 12, baseRev: 4, syncState: "synced", dirty: false };

describe("runAnalysis", () => {
  it("runs `analyze` with an empty input and checks the result", async () => {
    const { fake, sent } = host(settled);
    const run = await runAnalysis(fake, { expectDraftId: 12 });
    expect(run).toEqual({ cached: true, result: replySamples.CraftAnalysis, baseRev: 4 });
    expect(sent).toEqual([{ draftId: 12, toolKey: "analyze", request: { runId: "run-00000001", baseRev: 4, input: {} } }]);
  });

  it.each([
    { name: "another draft than expected", doc: settled, expect: 13 },
    { name: "a draft with unsent words", doc: { ...settled, dirty: true }, expect: 12 },
    { name: "a draft still sending", doc: { ...settled, syncState: "syncing" }, expect: null },
  ])("refuses $name before sending", async ({ doc, expect: expectDraftId }) => {
    const { fake, sent } = host(doc);
    await expect(runAnalysis(fake, { expectDraftId })).rejects.toBeInstanceOf(ToolRunRefusal);
    expect(sent).toEqual([]);
  });

  it("refuses a result that is not an analysis", async () => {
    const { fake } = host(settled, { lines: [] });
    await expect(runAnalysis(fake, { expectDraftId: null })).rejects.toMatchObject({
      sentence: "Lumeno answered with a result this version couldn't read.",
    });
  });
});
