// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { textToDoc, type CraftAnalysis, type Scaffold, type SyllableOverrides } from "../../contract";
import { replySamples } from "../../contract/samples";
import { DeskApiError } from "../../session/deskApiError";
import type { CheckedToolResult } from "../../session/toolRunner";
import { ToolRunRefusal } from "../../session/toolRunRefusal";
import type { LocalDocument } from "../../writing-core";
import { localDoc } from "../../writing-core/testing/fixtures";
import type { CraftAnalysisState, CraftDeskApi } from "./craftAnalysisState";
import { CraftAnalysisStateProvider, type CraftAnalysisStateProviderProps } from "./CraftAnalysisStateProvider";
import { useCraftAnalysisState } from "./useCraftAnalysisState";

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(0);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

/// A synced poem of the service's, id 12, whose words are its body.
function draft(over: Partial<LocalDocument> = {}): LocalDocument {
  const body = over.body ?? "the moon\nis high";
  return localDoc({ id: 12, contentJson: textToDoc(body), body, ...over });
}

function analysisOf(meterSummary: string, formSlug: string | null = "villanelle"): CraftAnalysis {
  const sample = replySamples.CraftAnalysis as CraftAnalysis;
  return { ...sample, formSlug, analysis: { ...sample.analysis, meterSummary } };
}

type Deferred<T> = { resolve: (value: T) => void; reject: (error: unknown) => void };

/// An analysis the test answers, by default for the revision the open draft had when it was asked.
type HeldRun = { resolve: (result: CraftAnalysis, baseRev?: number) => void; reject: (error: unknown) => void };

/// Fakes of the tool bindings and the desk client whose answers the test gives; every call is
/// written to the trace.
function fakes(openRev: () => number) {
  const trace: string[] = [];
  const runs: HeldRun[] = [];
  const bindings = {
    analyze: ({ expectDraftId }: { expectDraftId: number | null }) => {
      trace.push(`analyze:${expectDraftId}@${Date.now()}`);
      const askedAt = openRev();
      return new Promise<CheckedToolResult<CraftAnalysis>>((resolve, reject) => {
        runs.push({ resolve: (result, baseRev = askedAt) => resolve({ cached: false, result, baseRev }), reject });
      });
    },
  };
  const scaffoldLoads: Array<Deferred<Scaffold[]>> = [];
  const api: CraftDeskApi = {
    getScaffolds: () => {
      trace.push("getScaffolds");
      return new Promise((resolve, reject) => scaffoldLoads.push({ resolve: (scaffolds) => resolve({ scaffolds }), reject }));
    },
    setForm: vi.fn(async (id: number, body: { formSlug: string | null }) => {
      trace.push(`setForm:${id}:${body.formSlug}`);
      return { formSlug: body.formSlug as "haiku" | null };
    }),
    setScansion: vi.fn(async (id: number, body: { word: string; syllables: number | null }) => {
      trace.push(`setScansion:${id}:${body.word}:${body.syllables}`);
      const overrides: SyllableOverrides = body.syllables === null ? {} : { [body.word]: { syllables: body.syllables } };
      return { overrides };
    }),
  };
  return { trace, runs, bindings, api, scaffoldLoads };
}

function mount(props: Partial<CraftAnalysisStateProviderProps> = {}) {
  const f = fakes(() => current.doc?.serverRev ?? 0);
  const seen: { value: CraftAnalysisState | null } = { value: null };
  function Probe() {
    seen.value = useCraftAnalysisState();
    return null;
  }
  let current: CraftAnalysisStateProviderProps = {
    doc: draft(),
    bindings: f.bindings,
    api: f.api,
    wanted: true,
    served: true,
    online: true,
    ...props,
  };
  const view = render(
    <CraftAnalysisStateProvider {...current}>
      <Probe />
    </CraftAnalysisStateProvider>,
  );
  const update = (more: Partial<CraftAnalysisStateProviderProps>) => {
    current = { ...current, ...more };
    view.rerender(
      <CraftAnalysisStateProvider {...current}>
        <Probe />
      </CraftAnalysisStateProvider>,
    );
  };
  const state = () => seen.value!;
  const publish = (localId = current.doc?.localId ?? "", editable = true, hasCells = false) =>
    act(() => state().publishDesk({ localId, editable, hasCells }));
  return { ...f, update, state, publish };
}

const settle = () => act(async () => await vi.advanceTimersByTimeAsync(0));
const advance = (ms: number) => act(async () => await vi.advanceTimersByTimeAsync(ms));

describe("useCraftAnalysisState outside a provider", () => {
  it("answers the empty state with operations that do nothing", async () => {
    let value: CraftAnalysisState | null = null;
    function Probe() {
      value = useCraftAnalysisState();
      return null;
    }
    render(<Probe />);
    const v = value! as CraftAnalysisState;
    expect(v).toMatchObject({
      analysis: null,
      formSlug: null,
      checks: null,
      overrides: {},
      analysing: false,
      overCap: false,
      refusal: null,
      scaffolds: null,
      formPending: false,
      formError: null,
      desk: { editable: false, hasCells: false },
    });
    expect(v.insertAtCaret("a line")).toBe(false);
    await expect(v.setScansion("moon", 2)).resolves.toEqual({});
  });
});

describe("CraftAnalysisStateProvider analysis runs", () => {
  it("runs at once once the draft's desk page publishes itself editable, and keeps the answer", async () => {
    const h = mount();
    await settle();
    expect(h.trace).toEqual(["getScaffolds"]);
    await h.publish("local-0001", false);
    expect(h.trace).toEqual(["getScaffolds"]);
    await h.publish();
    expect(h.trace).toEqual(["getScaffolds", "analyze:12@0"]);
    expect(h.state().analysing).toBe(true);
    await act(async () => h.runs[0]!.resolve(analysisOf("iambic")));
    expect(h.state()).toMatchObject({
      analysing: false,
      analysis: { meterSummary: "iambic" },
      formSlug: "villanelle",
      checks: replySamples.CraftAnalysis.checks,
      overrides: replySamples.CraftAnalysis.overrides,
      refusal: null,
      desk: { editable: true, hasCells: false },
    });
  });

  it("runs again 1,200 ms after the saved words last changed", async () => {
    const h = mount();
    await h.publish();
    await act(async () => h.runs[0]!.resolve(analysisOf("one")));
    h.update({ doc: draft({ serverRev: 4, body: "the moon\nis low" }) });
    await advance(500);
    h.update({ doc: draft({ serverRev: 5, body: "the moon\nis lower" }) });
    await advance(1_199);
    expect(h.trace.filter((t) => t.startsWith("analyze"))).toEqual(["analyze:12@0"]);
    await advance(1);
    expect(h.trace.filter((t) => t.startsWith("analyze"))).toEqual(["analyze:12@0", "analyze:12@1700"]);
    // The same words read back again do not run.
    await act(async () => h.runs[1]!.resolve(analysisOf("two")));
    h.update({ doc: draft({ serverRev: 5, body: "the moon\nis lower", title: "renamed" }) });
    await advance(5_000);
    expect(h.runs).toHaveLength(2);
    expect(h.state().analysis?.meterSummary).toBe("two");
  });

  it.each([
    { name: "the words its own save stored", after: draft({ serverRev: 4, body: "the moon\nis low" }), again: false },
    {
      name: "words saved after the revision it analysed",
      after: draft({ serverRev: 5, body: "the moon\nis lower" }),
      again: true,
    },
    {
      name: "words changed and not yet sent",
      after: draft({ serverRev: 4, body: "the moon\nis lower", dirty: true, syncState: "pending" }),
      again: true,
    },
  ])("after a run that saved the writer's words before asking, asks again for $name: $again", async ({ after, again }) => {
    const h = mount();
    await h.publish();
    // The run's save: the new words stored, then the service's revision for them.
    h.update({ doc: draft({ serverRev: 3, body: "the moon\nis low", syncState: "syncing" }) });
    h.update({ doc: draft({ serverRev: 4, body: "the moon\nis low" }) });
    h.update({ doc: after });
    await act(async () => h.runs[0]!.resolve(analysisOf("one"), 4));
    await advance(5_000);
    expect(h.trace.filter((t) => t.startsWith("analyze"))).toEqual(
      again ? ["analyze:12@0", "analyze:12@1200"] : ["analyze:12@0"],
    );
  });

  it("drops the answer for a draft that is no longer open and starts over for the new one", async () => {
    const h = mount();
    await h.publish();
    await act(async () => h.runs[0]!.resolve(analysisOf("first")));
    await act(async () => h.state().reanalyse());
    h.update({ doc: draft({ localId: "local-0002", id: 13 }) });
    expect(h.state().analysis).toBeNull();
    await act(async () => h.runs[1]!.resolve(analysisOf("late answer for the first draft")));
    expect(h.state()).toMatchObject({ analysis: null, analysing: false, desk: { editable: false } });
    await h.publish("local-0002");
    await act(async () => h.runs[2]!.resolve(analysisOf("second")));
    expect(h.trace.filter((t) => t.startsWith("analyze"))).toEqual(["analyze:12@0", "analyze:12@0", "analyze:13@0"]);
    expect(h.state().analysis?.meterSummary).toBe("second");
  });

  it.each([
    { name: "not wanted", props: { wanted: false } },
    { name: "not served", props: { served: false } },
    { name: "a story", props: { doc: draft({ kind: "story" }) } },
    { name: "a draft not yet on the service", props: { doc: draft({ id: null }) } },
    { name: "a 201-line poem", props: { doc: draft({ body: Array.from({ length: 201 }, () => "la").join("\n") }) } },
    { name: "a poem of 10,001 characters", props: { doc: draft({ body: "x".repeat(10_001) }) } },
  ])("asks nothing for $name", async ({ props }) => {
    const h = mount(props);
    await h.publish();
    await advance(5_000);
    expect(h.runs).toHaveLength(0);
  });

  it("reports a poem over the gutter's limit as over the cap", () => {
    const h = mount({ doc: draft({ body: "x".repeat(10_001) }) });
    expect(h.state().overCap).toBe(true);
  });

  it("stops a running runner when the draft stops being runnable, and starts at once when it is again", async () => {
    const h = mount();
    await h.publish();
    await act(async () => h.runs[0]!.resolve(analysisOf("one")));
    h.update({ wanted: false });
    h.update({ doc: draft({ serverRev: 4 }) });
    await advance(5_000);
    h.update({ wanted: true });
    await settle();
    expect(h.trace.filter((t) => t.startsWith("analyze"))).toEqual(["analyze:12@0", "analyze:12@5000"]);
  });
  it("stays analysing until the last run out has answered", async () => {
    const h = mount();
    await h.publish();
    h.update({ wanted: false });
    h.update({ wanted: true });
    await settle();
    expect(h.runs).toHaveLength(2);
    await act(async () => h.runs[0]!.resolve(analysisOf("cancelled run")));
    expect(h.state().analysing).toBe(true);
    await act(async () => h.runs[1]!.resolve(analysisOf("latest")));
    expect(h.state()).toMatchObject({ analysing: false, analysis: { meterSummary: "latest" } });
  });
});

describe("CraftAnalysisStateProvider refusals", () => {
  it("keeps the previous analysis after a failed run and clears the refusal when the words change", async () => {
    const h = mount();
    await h.publish();
    await act(async () => h.runs[0]!.resolve(analysisOf("kept")));
    await act(async () => h.state().reanalyse());
    await act(async () => h.runs[1]!.reject(new ToolRunRefusal("limit", "rate_limited")));
    expect(h.state()).toMatchObject({ refusal: "rate_limited", analysis: { meterSummary: "kept" }, analysing: false });
    h.update({ doc: draft({ serverRev: 4 }) });
    await settle();
    expect(h.state().refusal).toBeNull();
    await advance(1_200);
    expect(h.runs).toHaveLength(3);
  });

  it("stops asking about a draft the service refuses as unsupported", async () => {
    const h = mount();
    await h.publish();
    await act(async () => h.runs[0]!.reject(new DeskApiError("unsupported_kind", { status: 422 })));
    h.update({ doc: draft({ serverRev: 4 }) });
    await advance(5_000);
    expect(h.state().refusal).toBe("unsupported_kind");
    expect(h.runs).toHaveLength(1);
  });

  it("treats a text the service finds too large as over the cap until the words change", async () => {
    const h = mount();
    await h.publish();
    await act(async () => h.runs[0]!.reject(new ToolRunRefusal("too large", "payload_too_large")));
    expect(h.state().overCap).toBe(true);
    await advance(5_000);
    expect(h.runs).toHaveLength(1);
    h.update({ doc: draft({ serverRev: 4 }) });
    await settle();
    expect(h.state()).toMatchObject({ overCap: false, refusal: null });
    expect(h.runs).toHaveLength(2);
  });

  it("runs again when the connection comes back after a refusal", async () => {
    const h = mount();
    await h.publish();
    await act(async () => h.runs[0]!.reject(new ToolRunRefusal("Needs a connection", "network")));
    expect(h.state().refusal).toBe("other");
    h.update({ online: false });
    await settle();
    expect(h.runs).toHaveLength(1);
    h.update({ online: true });
    await settle();
    expect(h.runs).toHaveLength(2);
  });
});

describe("CraftAnalysisStateProvider form and corrections", () => {
  it("stores the form, then analyses at once", async () => {
    const h = mount();
    await h.publish();
    await act(async () => h.runs[0]!.resolve(analysisOf("one", null)));
    await act(async () => h.state().setForm("haiku"));
    expect(h.state()).toMatchObject({ formSlug: "haiku", formPending: false, formError: null });
    expect(h.trace.slice(-2)).toEqual(["setForm:12:haiku", "analyze:12@0"]);
  });

  it("says a failed form change needs a connection and clears the busy flag", async () => {
    const h = mount();
    await h.publish();
    let fail!: (error: Error) => void;
    vi.mocked(h.api.setForm).mockImplementationOnce(() => new Promise((_resolve, reject) => (fail = reject)));
    let done: Promise<void> | null = null;
    act(() => void (done = h.state().setForm("haiku")));
    expect(h.state()).toMatchObject({ formPending: true, formError: null });
    await act(async () => {
      fail(new DeskApiError("server_error", { status: 500 }));
      await done;
    });
    expect(h.state()).toMatchObject({ formPending: false, formError: "Needs a connection", formSlug: null });
  });

  it.each([
    { name: "offline", props: { online: false } },
    { name: "without a server id", props: { doc: draft({ id: null }) } },
  ])("sends no form or correction $name", async ({ props }) => {
    const h = mount(props);
    await act(async () => h.state().setForm("haiku"));
    await expect(h.state().setScansion("moon", 2)).resolves.toEqual({});
    expect(h.api.setForm).not.toHaveBeenCalled();
    expect(h.api.setScansion).not.toHaveBeenCalled();
  });

  it("stores a correction, keeps the overrides and analyses at once", async () => {
    const h = mount();
    await h.publish();
    await act(async () => h.runs[0]!.resolve(analysisOf("one")));
    let answer: SyllableOverrides | null = null;
    await act(async () => void (answer = await h.state().setScansion("fire", 2)));
    expect(answer).toEqual({ fire: { syllables: 2 } });
    expect(h.state().overrides).toEqual({ fire: { syllables: 2 } });
    expect(h.trace.slice(-2)).toEqual(["setScansion:12:fire:2", "analyze:12@0"]);
  });

  it("passes a failed correction to the caller", async () => {
    const h = mount();
    vi.mocked(h.api.setScansion).mockRejectedValueOnce(new DeskApiError("network"));
    await expect(h.state().setScansion("fire", null)).rejects.toMatchObject({ code: "network" });
  });
});

describe("CraftAnalysisStateProvider scaffolds and desk", () => {
  it("loads the scaffolds once, and after a failure again when the form changes", async () => {
    const h = mount();
    await h.publish();
    await act(async () => h.scaffoldLoads[0]!.reject(new DeskApiError("network")));
    expect(h.state().scaffolds).toBeNull();
    h.update({ online: false });
    h.update({ online: true });
    await settle();
    expect(h.scaffoldLoads).toHaveLength(1);
    await act(async () => h.runs[0]!.resolve(analysisOf("one", "haiku")));
    expect(h.scaffoldLoads).toHaveLength(2);
    const list = [{ slug: "haiku" }] as Scaffold[];
    await act(async () => h.scaffoldLoads[1]!.resolve(list));
    expect(h.state().scaffolds).toBe(list);
    h.update({ api: { ...h.api } });
    await settle();
    expect(h.scaffoldLoads).toHaveLength(2);
  });

  it("drops a scaffold answer that arrives after the client changed, and loads again", async () => {
    const h = mount();
    await settle();
    h.update({ api: { ...h.api } });
    await act(async () => h.scaffoldLoads[0]!.resolve([{ slug: "sestina" }] as Scaffold[]));
    expect(h.state().scaffolds).toBeNull();
    expect(h.scaffoldLoads).toHaveLength(2);
    await act(async () => h.scaffoldLoads[1]!.resolve([{ slug: "haiku" }] as Scaffold[]));
    expect(h.state().scaffolds).toEqual([{ slug: "haiku" }]);
  });

  it("keeps the published desk record while nothing changes, and inserts through the registered function", async () => {
    const h = mount({ wanted: false });
    await h.publish("local-0001", true, true);
    const desk = h.state().desk;
    expect(desk).toEqual({ editable: true, hasCells: true });
    await h.publish("local-0001", true, true);
    expect(h.state().desk).toBe(desk);
    await h.publish("local-0009", true, true);
    expect(h.state().desk).toEqual({ editable: false, hasCells: false });

    const inserted: string[] = [];
    expect(h.state().insertAtCaret("a line")).toBe(false);
    act(() => h.state().registerInsert((text) => inserted.push(text)));
    expect(h.state().insertAtCaret("a line")).toBe(true);
    act(() => h.state().registerInsert(null));
    expect(h.state().insertAtCaret("another")).toBe(false);
    expect(inserted).toEqual(["a line"]);
  });
});
