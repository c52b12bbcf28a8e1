import { describe, expect, it } from "vitest";
import { z } from "zod";
import { DeskApiError } from "./deskApiError";
import type { RunToolReply } from "./deskApiClient";
import type { TelemetryEvent } from "./telemetryContract";
import { GENERIC_REFUSAL, refusalSentence, ToolRunRefusal, toolRunSentence, toolRunTelemetryOutcome } from "./toolRunRefusal";
import { isSettledDoc, ToolRunner, type ToolRunDocRef, type ToolRunHost, type ToolRunOptions } from "./toolRunner";

const Result = z.object({ score: z.number() });
const SERVER = { id: 12 } as never;

type Step = RunToolReply | DeskApiError | Error | "ran" | "ran-bad" | "stale";

interface HostSetup {
  steps: Step[];
  doc?: ToolRunDocRef | null;
  stored?: Array<ToolRunDocRef | null | Error>;
  flushFails?: boolean;
  withStored?: boolean;
  clock?: number[];
}

function harness(setup: HostSetup) {
  const trace: string[] = [];
  const events: TelemetryEvent[] = [];
  const steps = [...setup.steps];
  const stored = [...(setup.stored ?? [])];
  let doc: ToolRunDocRef | null = setup.doc === undefined ? { draftId: 12, baseRev: 3, syncState: "synced", dirty: false } : setup.doc;
  const clock = [...(setup.clock ?? [])];
  let runCount = 0;
  const host: ToolRunHost = {
    api: {
      async runTool(draftId, toolKey, request) {
        trace.push(`send:${toolKey}#${draftId}:${request.runId}@${request.baseRev}`);
        const step = steps.shift();
        if (step === undefined) throw new Error("script ran out");
        if (step instanceof Error) throw step;
        if (step === "ran") return { outcome: "ran", runId: request.runId, cached: false, result: { score: 7 } };
        if (step === "ran-bad") return { outcome: "ran", runId: request.runId, cached: true, result: { score: "high" } };
        if (step === "stale") {
          // The service moved on: the next pull brings the new revision.
          if (doc) doc = { ...doc, baseRev: (doc.baseRev ?? 0) + 10 };
          return { outcome: "stale", server: SERVER };
        }
        return step;
      },
    },
    async flush() {
      trace.push("flush");
      if (setup.flushFails) throw new Error("flush failed");
    },
    async pull() {
      trace.push("pull");
    },
    readDoc: () => doc,
    ...(setup.withStored || setup.stored
      ? {
          async readStoredDoc() {
            trace.push("readStored");
            const next = stored.length > 0 ? stored.shift()! : doc;
            if (next instanceof Error) throw next;
            return next;
          },
        }
      : {}),
    newRunId: () => `run-id-000${++runCount}`,
    now: () => (clock.length > 1 ? clock.shift()! : (clock[0] ?? 1000)),
    sleep: async (ms) => {
      trace.push(`sleep:${ms}`);
    },
    record: (event) => events.push(event),
  };
  return { host, trace, events };
}

async function run(setup: HostSetup, options: Partial<ToolRunOptions<typeof Result>> = {}) {
  const { host, trace, events } = harness(setup);
  let outcome: unknown;
  try {
    outcome = await ToolRunner(host, { toolKey: "poem-rater", input: {}, resultSchema: Result, flushMustSettle: true, ...options });
  } catch (error) {
    outcome = error;
  }
  return { outcome, trace, events };
}

const retryLater = (retryAfterMs: number | null = null) => new DeskApiError("retry_later", { status: 503, retryAfterMs });
const RETRY_SENTENCE = "Lumeno couldn't confirm that run — try again in a moment.";

describe("ToolRunner script", () => {
  const rows: Array<{
    name: string;
    setup: HostSetup;
    trace: string[];
    outcome: string;
    /// The revision an answered run reports it ran at.
    ranAt?: number;
    sentence?: string;
    code?: string | null;
  }> = [
    {
      name: "ran",
      setup: { steps: ["ran"] },
      trace: ["flush", "send:poem-rater#12:run-id-0001@3"],
      outcome: "ok",
      ranAt: 3,
    },
    {
      name: "retry_later three times",
      setup: { steps: [retryLater(250), retryLater(), retryLater()] },
      trace: [
        "flush",
        "send:poem-rater#12:run-id-0001@3",
        "sleep:250",
        "send:poem-rater#12:run-id-0001@3",
        "sleep:1500",
        "send:poem-rater#12:run-id-0001@3",
      ],
      outcome: "failed",
      sentence: RETRY_SENTENCE,
      code: "retry_later",
    },
    {
      name: "retry_later, then ran",
      setup: { steps: [retryLater(), "ran"] },
      trace: ["flush", "send:poem-rater#12:run-id-0001@3", "sleep:1500", "send:poem-rater#12:run-id-0001@3"],
      outcome: "ok",
      ranAt: 3,
    },
    {
      name: "stale, then ran at the new revision",
      setup: { steps: ["stale", "ran"] },
      trace: ["flush", "send:poem-rater#12:run-id-0001@3", "flush", "pull", "send:poem-rater#12:run-id-0001@13"],
      outcome: "ok",
      ranAt: 13,
    },
    {
      name: "stale twice",
      setup: { steps: ["stale", "stale"] },
      trace: ["flush", "send:poem-rater#12:run-id-0001@3", "flush", "pull", "send:poem-rater#12:run-id-0001@13"],
      outcome: "refused",
      sentence: GENERIC_REFUSAL,
      code: null,
    },
    {
      name: "retry_later twice, then stale: the fourth send is made and not retried",
      setup: { steps: [retryLater(), retryLater(), "stale", retryLater()] },
      trace: [
        "flush",
        "send:poem-rater#12:run-id-0001@3",
        "sleep:1500",
        "send:poem-rater#12:run-id-0001@3",
        "sleep:1500",
        "send:poem-rater#12:run-id-0001@3",
        "flush",
        "pull",
        "send:poem-rater#12:run-id-0001@13",
      ],
      outcome: "failed",
      sentence: RETRY_SENTENCE,
      code: "retry_later",
    },
    {
      name: "a network failure is not retried",
      setup: { steps: [new DeskApiError("network")] },
      trace: ["flush", "send:poem-rater#12:run-id-0001@3"],
      outcome: "failed",
      sentence: "Needs a connection",
      code: "network",
    },
    {
      name: "a time-out",
      setup: { steps: [new DeskApiError("timeout")] },
      trace: ["flush", "send:poem-rater#12:run-id-0001@3"],
      outcome: "timed_out",
      sentence: "Lumeno took too long to answer.",
      code: "timeout",
    },
    {
      name: "a not-poem-like refusal keeps its code and reason",
      setup: { steps: [new DeskApiError("not_poem_like", { status: 422, reason: "prose" })] },
      trace: ["flush", "send:poem-rater#12:run-id-0001@3"],
      outcome: "refused",
      code: "not_poem_like",
    },
    {
      name: "a result that fails its record",
      setup: { steps: ["ran-bad"] },
      trace: ["flush", "send:poem-rater#12:run-id-0001@3"],
      outcome: "failed",
      sentence: "Lumeno answered with a result this version couldn't read.",
      code: null,
    },
    {
      name: "a failure that is not a DeskApiError",
      setup: { steps: [new Error("boom")] },
      trace: ["flush", "send:poem-rater#12:run-id-0001@3"],
      outcome: "failed",
      sentence: GENERIC_REFUSAL,
      code: null,
    },
    {
      name: "a draft in conflict is refused without flushing",
      setup: { steps: [], doc: { draftId: 12, baseRev: 3, syncState: "conflict", dirty: false } },
      trace: [],
      outcome: "refused",
      sentence: GENERIC_REFUSAL,
    },
    {
      name: "a draft not yet on the service",
      setup: { steps: [], doc: { draftId: null, baseRev: null, syncState: "pending", dirty: true } },
      trace: ["flush"],
      outcome: "refused",
      sentence: "Save to Lumeno first",
    },
    {
      name: "an unsettled draft",
      setup: { steps: [], doc: { draftId: 12, baseRev: 3, syncState: "pending", dirty: false } },
      trace: ["flush"],
      outcome: "refused",
      sentence: GENERIC_REFUSAL,
    },
    {
      name: "a failed flush",
      setup: { steps: [], flushFails: true },
      trace: ["flush"],
      outcome: "refused",
      sentence: GENERIC_REFUSAL,
    },
    {
      name: "the stored draft read back as nothing",
      setup: { steps: [], stored: [null] },
      trace: ["flush", "readStored"],
      outcome: "refused",
      sentence: GENERIC_REFUSAL,
    },
    {
      name: "after a stale reply the stored draft is another draft",
      setup: { steps: ["stale"], stored: [{ draftId: 12, baseRev: 3, syncState: "synced", dirty: false }, { draftId: 13, baseRev: 9, syncState: "synced", dirty: false }] },
      trace: ["flush", "readStored", "send:poem-rater#12:run-id-0001@3", "flush", "pull", "readStored"],
      outcome: "refused",
      sentence: GENERIC_REFUSAL,
    },
    {
      name: "after a stale reply a failed stored read falls back to the open draft",
      setup: { steps: ["stale", "ran"], stored: [{ draftId: 12, baseRev: 3, syncState: "synced", dirty: false }, new Error("disk")] },
      trace: ["flush", "readStored", "send:poem-rater#12:run-id-0001@3", "flush", "pull", "readStored", "send:poem-rater#12:run-id-0001@13"],
      outcome: "ok",
      ranAt: 13,
    },
  ];

  it.each(rows)("$name", async ({ setup, trace, outcome, ranAt, sentence, code }) => {
    const result = await run(setup);
    expect(result.trace).toEqual(trace);
    expect(result.events).toHaveLength(1);
    expect(result.events[0]).toMatchObject({ event: "tool_run", toolKey: "poem-rater", outcome });
    if (outcome === "ok") {
      expect(result.outcome).toEqual({ cached: false, result: { score: 7 }, baseRev: ranAt });
      return;
    }
    expect(result.outcome).toBeInstanceOf(ToolRunRefusal);
    const refusal = result.outcome as ToolRunRefusal;
    expect(refusal.message).toBe("tool_run_refused");
    if (sentence !== undefined) expect(refusal.sentence).toBe(sentence);
    if (code !== undefined) expect(refusal.code).toBe(code);
  });

  it("carries the service's reason on a refusal", async () => {
    const { outcome } = await run({ steps: [new DeskApiError("not_poem_like", { status: 422, reason: "prose" })] });
    expect(outcome).toMatchObject({ code: "not_poem_like", reason: "prose" });
  });

  it("a failed result check records the reply's cached flag", async () => {
    const { events } = await run({ steps: ["ran-bad"] });
    expect(events[0]).toMatchObject({ outcome: "failed", cached: true });
  });

  it("without flushMustSettle a conflicted draft still flushes and runs", async () => {
    const { trace, events } = await run(
      { steps: ["ran"], flushFails: true, doc: { draftId: 12, baseRev: 3, syncState: "conflict", dirty: true } },
      { flushMustSettle: false, toolKey: "report", input: { reportKey: "echoes" } },
    );
    expect(trace).toEqual(["flush", "send:report#12:run-id-0001@3"]);
    expect(events[0]).toMatchObject({ outcome: "ok", toolKey: "report" });
  });

  it("refuses another draft than the caller meant before any send", async () => {
    const { trace, outcome } = await run({ steps: [] }, { expectDraftId: 13 });
    expect(trace).toEqual(["flush"]);
    expect((outcome as ToolRunRefusal).sentence).toBe(GENERIC_REFUSAL);
  });

  it("uses beforeRun in place of flush", async () => {
    const { host, trace } = harness({ steps: ["ran"] });
    await ToolRunner({ ...host, beforeRun: async () => void trace.push("beforeRun") }, {
      toolKey: "poem-rater",
      input: {},
      resultSchema: Result,
      flushMustSettle: true,
    });
    expect(trace).toEqual(["beforeRun", "send:poem-rater#12:run-id-0001@3"]);
  });

  const broken = new Error("host broke");
  it.each<[string, HostSetup, (host: ToolRunHost) => ToolRunHost]>([
    ["reading the open draft throws", { steps: [] }, (host) => ({ ...host, readDoc: () => {
      throw broken;
    } })],
    ["making the run id throws", { steps: [] }, (host) => ({ ...host, newRunId: () => {
      throw broken;
    } })],
    ["the wait after retry_later throws", { steps: [retryLater(10)] }, (host) => ({ ...host, sleep: async () => {
      throw broken;
    } })],
    ["reading the draft again after a stale reply throws", { steps: ["stale"] }, (host) => {
      let reads = 0;
      return { ...host, readDoc: () => {
        reads += 1;
        if (reads > 2) throw broken;
        return host.readDoc();
      } };
    }],
  ])("when %s the run still ends with one failed tool_run event", async (_name, setup, breakHost) => {
    const { host, events } = harness(setup);
    await expect(
      ToolRunner(breakHost(host), { toolKey: "poem-rater", input: {}, resultSchema: Result, flushMustSettle: true }),
    ).rejects.toBe(broken);
    expect(events).toEqual([expect.objectContaining({ event: "tool_run", toolKey: "poem-rater", outcome: "failed", cached: false })]);
  });

  it("latency is measured from the start and never negative", async () => {
    const forward = await run({ steps: ["ran"], clock: [1000, 1450] });
    expect(forward.events[0]).toMatchObject({ latencyMs: 450, ts: "1970-01-01T00:00:01.450Z" });
    const backward = await run({ steps: ["ran"], clock: [5000, 4000] });
    expect(backward.events[0]).toMatchObject({ latencyMs: 0 });
  });
});

describe("refusalSentence", () => {
  const error = (code: string, status: number | null = 400) => new DeskApiError(code, { status });
  it.each<[DeskApiError | Error, { toolKey: string; reportKey?: string } | undefined, string]>([
    [error("unauthorized", 401), undefined, "You're signed out. Sign in to keep going."],
    [error("server_error", 500), { toolKey: "story-checker" }, "Something went wrong on our side. Your draft is safe — try again in a moment."],
    [error("server_error", 500), { toolKey: "read-aloud" }, "Something went wrong on our side. Your draft is safe — try again in a moment."],
    [error("server_error", 500), { toolKey: "report" }, GENERIC_REFUSAL],
    [error("retry_later", 503), { toolKey: "report", reportKey: "benchmark" }, "The corpus benchmark isn't warmed up yet — check back soon."],
    [error("retry_later", 503), { toolKey: "report", reportKey: "echoes" }, RETRY_SENTENCE],
    [error("invalid_request"), { toolKey: "passage-feedback" }, "That selection doesn't match the saved draft — give autosave a second and try again."],
    [error("invalid_request"), { toolKey: "poem-rater" }, GENERIC_REFUSAL],
    [error("rate_limited", 429), undefined, "You've hit the run limit for now — try again a little later."],
    [error("unsupported_kind"), undefined, "These reports read poems — story reports live in the row above."],
    [error("published_work"), undefined, "This is a published work Lumeno hosts, not a draft — the tools won't review it as one."],
    [error("mint_bound"), undefined, GENERIC_REFUSAL],
    [new Error("x"), undefined, GENERIC_REFUSAL],
  ])("%s for %j", (err, context, sentence) => {
    expect(refusalSentence(err, context)).toBe(sentence);
  });

  it("toolRunSentence reads a refusal's sentence and is generic otherwise", () => {
    expect(toolRunSentence(new ToolRunRefusal("Save to Lumeno first"))).toBe("Save to Lumeno first");
    expect(toolRunSentence(new Error("x"))).toBe(GENERIC_REFUSAL);
  });
});

describe("toolRunTelemetryOutcome and isSettledDoc", () => {
  it.each<[DeskApiError | null, string]>([
    [null, "failed"],
    [new DeskApiError("timeout"), "timed_out"],
    [new DeskApiError("network"), "failed"],
    [new DeskApiError("retry_later", { status: 409 }), "failed"],
    [new DeskApiError("not_found", { status: 503 }), "failed"],
    [new DeskApiError("not_found", { status: 404 }), "refused"],
    [new DeskApiError("rate_limited", { status: 429 }), "refused"],
  ])("%s gives %s", (error, outcome) => {
    expect(toolRunTelemetryOutcome(error)).toBe(outcome);
  });

  it.each<[ToolRunDocRef, boolean]>([
    [{ draftId: 1, baseRev: 0, syncState: null, dirty: false }, true],
    [{ draftId: 1, baseRev: 0, syncState: "synced", dirty: false }, true],
    [{ draftId: 1, baseRev: 0, syncState: "synced", dirty: true }, false],
    [{ draftId: 1, baseRev: 0, syncState: "syncing", dirty: false }, false],
  ])("%j settled: %s", (doc, settled) => {
    expect(isSettledDoc(doc)).toBe(settled);
  });
});
