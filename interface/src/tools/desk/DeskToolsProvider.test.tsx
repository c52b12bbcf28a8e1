// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { replySamples } from "../../contract/samples";
import { DeskApiContext } from "../../session/accountContext";
import type { DeskApiClient } from "../../session";
import { type EngineContextValue } from "../../writing-core/provider/engineContext";
import { FixedEngine } from "../../writing-core/provider/testing/FixedEngine";
import type { OpenDraft } from "./buildDeskTools";
import type { DeskTools } from "./deskTools";
import { DESK_TOOLS_NOT_BOUND } from "./deskTools";
import { DeskToolsProvider } from "./DeskToolsProvider";
import { useDeskTools } from "./useDeskTools";
import { usePassageNote, type PassageNoteBinding } from "./usePassageNote";

afterEach(cleanup);

const draft = (id: number, localId: string): OpenDraft => ({ id, localId, serverRev: 2, syncState: "synced", dirty: false });

function setup() {
  const sent: string[] = [];
  const client = {
    async runTool(draftId: number, toolKey: string, request: { runId: string; baseRev: number }) {
      sent.push(`${toolKey}#${draftId}@${request.baseRev}`);
      return { outcome: "ran", runId: request.runId, cached: false, result: replySamples.Verdict };
    },
  } as unknown as DeskApiClient;
  const engine = {
    flush: async () => {
      sent.push("flush");
    },
    refresh: async () => undefined,
    storedDocument: async (localId: string) => (opened?.localId === localId ? opened : null),
  } as unknown as EngineContextValue;
  const seen: DeskTools[] = [];
  let opened: OpenDraft | null = null;
  function Probe() {
    seen.push(useDeskTools());
    return null;
  }
  const tree = (open: OpenDraft | null, saveNow?: () => Promise<void>) => {
    opened = open;
    return (
      <DeskApiContext.Provider value={client}>
        <FixedEngine value={engine}>
          <DeskToolsProvider openDraft={open} saveNow={saveNow ?? null} record={(event) => sent.push(event.event)}>
            <Probe />
          </DeskToolsProvider>
        </FixedEngine>
      </DeskApiContext.Provider>
    );
  };
  return { sent, seen, tree };
}

describe("DeskToolsProvider", () => {
  it("builds the record once and runs each tool on the draft open at the time", async () => {
    const { sent, seen, tree } = setup();
    const view = render(tree(draft(12, "a")));
    view.rerender(tree(draft(30, "b")));
    expect(new Set(seen).size).toBe(1);
    await seen.at(-1)!.submitReview("poem-rater");
    expect(sent).toEqual(["flush", "poem-rater#30@2", "tool_run"]);
  });

  it("runs the shell's save-now before a run when given", async () => {
    const { sent, seen, tree } = setup();
    render(
      tree(draft(12, "a"), async () => {
        sent.push("save-now");
      }),
    );
    await seen.at(-1)!.handOver();
    expect(sent).toEqual(["save-now"]);
  });

  it("outside a provider gives the unbound record", async () => {
    let tools: DeskTools | null = null;
    function Probe() {
      tools = useDeskTools();
      return null;
    }
    render(<Probe />);
    await expect(tools!.submitReview("poem-rater")).rejects.toThrow(DESK_TOOLS_NOT_BOUND);
  });
});

describe("usePassageNote", () => {
  it("shows the unbound failure as the generic sentence in the error row", async () => {
    let note: PassageNoteBinding | null = null;
    function Probe() {
      note = usePassageNote();
      return null;
    }
    render(<Probe />);
    await act(() => note!.request({ text: "a passage of more than twenty characters", lineStart: 1, lineEnd: 1 }));
    expect(note!).toMatchObject({ pending: false, error: "That run didn't go through. Try again in a moment." });
  });
});
