import { describe, expect, it } from "vitest";
import { type RunDetail } from "../../contract";
import { replySamples, textReportSamples } from "../../contract/samples";
import { DeskApiError, ToolRunRefusal, type TelemetryEvent } from "../../session";
import type { AnalysisBindings } from "../../editor/analysis";
import type { LocalDocument } from "../../writing-core";
import { buildDeskTools, type DeskToolsApi, type OpenDraft, type WorkshopStreamOperation } from "./buildDeskTools";
import { DESK_TOOLS_NOT_BOUND, UNBOUND_DESK_TOOLS, type DeskTools } from "./deskTools";
import type { ReplayedPassages } from "./replayedPassages";

const PASSAGE = "The heron keeps its own counsel by the weir.";

const resultFor: Record<string, unknown> = {
  report: textReportSamples.echoes,
  "passage-feedback": replySamples.PassageFeedback,
  "poem-rater": replySamples.Verdict,
  "read-aloud": replySamples.AudioRun,
  analyze: replySamples.CraftAnalysis,
};

interface Setup {
  draft?: OpenDraft | null;
  stored?: OpenDraft | null;
  saveNow?: boolean;
  cached?: boolean;
  digest?: ((text: string) => Promise<string | null>) | null;
  audio?: () => Promise<typeof replySamples.AudioPlayback>;
  workshopStream?: WorkshopStreamOperation | null;
}

const synced = (over: Partial<OpenDraft> = {}): OpenDraft => ({
  id: 12,
  localId: "local-a",
  serverRev: 4,
  syncState: "synced",
  dirty: false,
  ...over,
});

function harness(setup: Setup = {}) {
  const trace: string[] = [];
  const events: TelemetryEvent[] = [];
  const replayed: ReplayedPassages = new Map();
  const state = {
    draft: setup.draft === undefined ? synced() : setup.draft,
    stored: setup.stored,
    cached: setup.cached ?? false,
  };
  let runs = 0;
  const api: DeskToolsApi = {
    async runTool(draftId, toolKey, request) {
      trace.push(`send:${toolKey}#${draftId}@${request.baseRev} ${JSON.stringify(request.input)}`);
      return { outcome: "ran", runId: request.runId, cached: state.cached, result: resultFor[toolKey] ?? {} };
    },
    async getWorkshopTranscript(draftId) {
      trace.push(`transcript:${draftId}`);
      return { draftId, messages: [], truncated: false };
    },
    async clearWorkshop(draftId) {
      trace.push(`clear:${draftId}`);
      return { draftId, cleared: 2 };
    },
    async getRuns() {
      return replySamples.RunList;
    },
    async getRun() {
      return replySamples.RunDetail as RunDetail;
    },
    getAudioPlayback: async () => (setup.audio ? setup.audio() : replySamples.AudioPlayback),
  };
  const tools = buildDeskTools({
    api,
    live: () => ({
      openDraft: state.draft,
      saveNow: setup.saveNow
        ? async () => {
            trace.push("save-now");
          }
        : null,
      engine: {
        flush: async () => {
          trace.push("flush");
        },
        refresh: async () => {
          trace.push("pull");
        },
        storedDocument: async (localId) => {
          trace.push(`stored:${localId}`);
          const stored = state.stored === undefined ? state.draft : state.stored;
          return stored as LocalDocument | null;
        },
      },
    }),
    record: (event) => events.push(event),
    newRunId: () => `run-0000000${++runs}`,
    digest: setup.digest === undefined ? async (text) => `digest(${text})` : (setup.digest ?? (async () => null)),
    replayed,
    workshopStream: setup.workshopStream ?? null,
  });
  return { tools, trace, events, state, replayed };
}

async function refusalOf(promise: Promise<unknown>): Promise<string> {
  const error = await promise.then(
    () => null,
    (caught: unknown) => caught,
  );
  expect(error).toBeInstanceOf(ToolRunRefusal);
  return (error as ToolRunRefusal).sentence;
}

type Op = { name: string; call: (tools: DeskTools) => Promise<unknown>; send: string; settles: boolean };

const ops: Op[] = [
  { name: "runReport", call: (t) => t.runReport("echoes", null), send: 'send:report#12@4 {"reportKey":"echoes"}', settles: false },
  {
    name: "requestPassageNote",
    call: (t) => t.requestPassageNote({ lineStart: 1, lineEnd: 2 }, PASSAGE),
    send: `send:passage-feedback#12@4 {"selectionText":"${PASSAGE}"}`,
    settles: false,
  },
  { name: "submitReview", call: (t) => t.submitReview("poem-rater"), send: "send:poem-rater#12@4 {}", settles: true },
  { name: "readAloud", call: (t) => t.readAloud(), send: "send:read-aloud#12@4 {}", settles: true },
  { name: "analyze", call: (t) => t.analyze({ expectDraftId: null }), send: "send:analyze#12@4 {}", settles: true },
];

describe("buildDeskTools: runs on the open draft", () => {
  it.each(ops)("$name commits through save-now, then sends its tool and input", async ({ call, send }) => {
    const { tools, trace, events } = harness({ saveNow: true });
    await call(tools);
    expect(trace.filter((step) => !step.startsWith("stored:"))).toEqual(["save-now", send]);
    expect(events.map((event) => event.event)).toEqual(["tool_run"]);
  });

  it.each(ops)("$name flushes the engine when the shell gave no save-now", async ({ call, send }) => {
    const { tools, trace } = harness();
    await call(tools);
    expect(trace.filter((step) => !step.startsWith("stored:"))).toEqual(["flush", send]);
  });

  it.each(ops)("$name refuses a draft without a server id with 'Save to Lumeno first'", async ({ call }) => {
    const { tools, trace } = harness({ draft: synced({ id: null, serverRev: null }) });
    expect(await refusalOf(call(tools))).toBe("Save to Lumeno first");
    expect(trace.some((step) => step.startsWith("send:"))).toBe(false);
  });

  it.each(ops)("$name refuses with no draft open", async ({ call }) => {
    const { tools } = harness({ draft: null });
    expect(await refusalOf(call(tools))).toMatch(/Save to Lumeno first|didn't go through/);
  });

  it.each(ops)("$name reads the engine's stored copy only when the run must be settled ($settles)", async ({ call, settles }) => {
    // The editor's copy looks settled; the stored one still has unsent words.
    const { tools, trace } = harness({ stored: synced({ dirty: true, syncState: "pending" }) });
    const outcome = call(tools);
    if (settles) {
      expect(await refusalOf(outcome)).toBe("That run didn't go through. Try again in a moment.");
      expect(trace).toContain("stored:local-a");
    } else {
      await outcome;
      expect(trace.some((step) => step.startsWith("send:"))).toBe(true);
    }
  });

  it.each([
    ["trashed", { deletedAt: "2026-12-01T10:00:00Z" }],
    ["gone from the service", { serverGoneAt: "2026-12-01T10:00:00Z" }],
  ])("treats a %s draft as no draft: nothing is sent", async (_name, over) => {
    const { tools, trace } = harness({ draft: synced(over) });
    await expect(tools.submitReview("poem-rater")).rejects.toBeInstanceOf(ToolRunRefusal);
    await expect(tools.runReport("echoes", null)).rejects.toBeInstanceOf(ToolRunRefusal);
    expect(trace.some((step) => step.startsWith("send:") || step.startsWith("stored:"))).toBe(false);
  });

  it("uses the draft open when the operation runs, not when the record was built", async () => {
    const { tools, trace, state } = harness();
    state.draft = synced({ id: 40, localId: "local-b", serverRev: 9 });
    await tools.submitReview("poem-rater");
    expect(trace).toContain("send:poem-rater#40@9 {}");
  });

  it("refuses a run expected for another draft", async () => {
    const { tools, trace } = harness();
    expect(await refusalOf(tools.submitReview("poem-rater", { expectDraftId: 99 }))).toBe(
      "That run didn't go through. Try again in a moment.",
    );
    expect(trace.some((step) => step.startsWith("send:"))).toBe(false);
  });

  it("sends confirmNotPoem only when confirmed and the premise only when given", async () => {
    const { tools, trace } = harness();
    await tools.submitReview("poem-rater", { confirmNotPoem: false });
    await tools.submitReview("poem-rater", { confirmNotPoem: true, premise: "A quiet scene." });
    expect(trace.filter((step) => step.startsWith("send:"))).toEqual([
      "send:poem-rater#12@4 {}",
      'send:poem-rater#12@4 {"confirmNotPoem":true,"premise":"A quiet scene."}',
    ]);
  });

  it("returns the report run with its key and the protocol's cached flag", async () => {
    const { tools } = harness({ cached: true });
    expect(await tools.runReport("echoes", 12)).toEqual({ reportKey: "echoes", cached: true, result: textReportSamples.echoes });
  });

  it("handOver runs save-now, else the engine's flush", async () => {
    for (const saveNow of [true, false]) {
      const { tools, trace } = harness({ saveNow });
      await tools.handOver();
      expect(trace).toEqual([saveNow ? "save-now" : "flush"]);
    }
  });
});

describe("buildDeskTools: passage replays", () => {
  it("marks a cached note's passage for its draft only", async () => {
    const { tools, state } = harness({ cached: true });
    expect(await tools.passageReplayed(PASSAGE)).toBe(false);
    await tools.requestPassageNote({ lineStart: 1, lineEnd: 1 }, PASSAGE);
    expect(await tools.passageReplayed(PASSAGE)).toBe(true);
    expect(await tools.passageReplayed(`${PASSAGE}!`)).toBe(false);
    state.draft = synced({ localId: "local-b" });
    expect(await tools.passageReplayed(PASSAGE)).toBe(false);
    state.draft = null;
    expect(await tools.passageReplayed(PASSAGE)).toBe(false);
  });

  it("marks nothing for a fresh note", async () => {
    const { tools, replayed } = harness({ cached: false });
    await tools.requestPassageNote({ lineStart: 1, lineEnd: 1 }, PASSAGE);
    expect(replayed.size).toBe(0);
  });

  it("never marks a replay without a digest", async () => {
    const { tools, replayed } = harness({ cached: true, digest: null });
    await tools.requestPassageNote({ lineStart: 1, lineEnd: 1 }, PASSAGE);
    expect(replayed.size).toBe(0);
    expect(await tools.passageReplayed(PASSAGE)).toBe(false);
  });

  it("keeps the replay with the draft that asked, even when another is open by the answer", async () => {
    const h = harness({ cached: true });
    const asking = h.tools.requestPassageNote({ lineStart: 1, lineEnd: 1 }, PASSAGE);
    h.state.draft = synced({ localId: "local-b" });
    await asking.catch(() => undefined);
    expect([...h.replayed.keys()]).toEqual(["local-a"]);
  });
});

describe("buildDeskTools: service reads", () => {
  it("answers no recording for the service's not_found and passes other failures on", async () => {
    const missing = harness({ audio: () => Promise.reject(new DeskApiError("not_found", { status: 404 })) });
    expect(await missing.tools.getAudioPlayback(12)).toBeNull();
    const broken = harness({ audio: () => Promise.reject(new DeskApiError("server_error", { status: 500 })) });
    await expect(broken.tools.getAudioPlayback(12)).rejects.toMatchObject({ code: "server_error" });
    expect(await harness().tools.getAudioPlayback(12)).toEqual(replySamples.AudioPlayback);
  });

  it("loads the transcript's messages and clears it", async () => {
    const { tools, trace } = harness();
    expect(await tools.loadTranscript(12)).toEqual([]);
    await tools.clearTranscript(12);
    expect(trace).toEqual(["transcript:12", "clear:12"]);
  });

  it("streams the workshop for the open draft's server id, null without one", async () => {
    const asked: Array<number | null> = [];
    const workshopStream: WorkshopStreamOperation = async function* (draftId) {
      asked.push(draftId);
      yield { event: "done", data: { reply: "ok" } };
    };
    const h = harness({ workshopStream });
    for await (const event of h.tools.chat.stream("hello", {})) expect(event.event).toBe("done");
    h.state.draft = synced({ id: null });
    for await (const _ of h.tools.chat.stream("hello", {})) void _;
    expect(asked).toEqual([12, null]);
  });
});

describe("the unbound record", () => {
  it("fits the analysis bindings of the craft analysis state", () => {
    const bindings: AnalysisBindings = UNBOUND_DESK_TOOLS;
    expect(typeof bindings.analyze).toBe("function");
  });

  const failing: Array<[string, (tools: DeskTools) => Promise<unknown>]> = [
    ["handOver", (t) => t.handOver()],
    ["clearTranscript", (t) => t.clearTranscript(1)],
    ["runReport", (t) => t.runReport("echoes", null)],
    ["requestPassageNote", (t) => t.requestPassageNote({ lineStart: 1, lineEnd: 1 }, PASSAGE)],
    ["submitReview", (t) => t.submitReview("poem-rater")],
    ["readAloud", (t) => t.readAloud()],
    ["analyze", (t) => t.analyze()],
    ["getRuns", (t) => t.getRuns(1)],
    ["getRun", (t) => t.getRun(1, "abcdef")],
    ["getAudioPlayback", (t) => t.getAudioPlayback(1)],
    ["chat.stream", (t) => t.chat.stream("hi", {})[Symbol.asyncIterator]().next()],
  ];

  it.each(failing)("%s fails with desk_tools_not_bound", async (_name, call) => {
    await expect(call(UNBOUND_DESK_TOOLS)).rejects.toThrow(DESK_TOOLS_NOT_BOUND);
  });

  it("answers the two harmless questions", async () => {
    expect(await UNBOUND_DESK_TOOLS.loadTranscript(1)).toEqual([]);
    expect(await UNBOUND_DESK_TOOLS.passageReplayed(PASSAGE)).toBe(false);
  });

  it("a built record without a workshop stream fails its chat as unbound", async () => {
    const { tools } = harness();
    await expect(tools.chat.stream("hi", {})[Symbol.asyncIterator]().next()).rejects.toThrow(DESK_TOOLS_NOT_BOUND);
  });
});
