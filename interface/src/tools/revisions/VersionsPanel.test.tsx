// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { textToDoc, type RestoreVersionReply, type RunDetail, type RunList, type Version, type VersionDetail } from "../../contract";
import { DeskApiError, type DeskApiClient } from "../../session";
import type { LocalDocument } from "../../writing-core";
import { localDoc, serverDoc } from "../../writing-core/testing/fixtures";
import { worldOf, type FakeEngine, type WorldOptions } from "../inspector/testing/world";
import { TitlesHarness, type TitleProbe } from "./testing/fakeTitles";
import { VersionsPanel } from "./VersionsPanel";

const AT = "2026-03-04T12:00:00Z";
const version = (n: number, over: Partial<Version> = {}): Version => ({
  id: 100 + n,
  versionNumber: n,
  origin: "manual",
  label: null,
  title: "Tide",
  bodyHash: `h${n}`,
  createdAt: AT,
  ...over,
});
const detail = (v: Version, text: string): VersionDetail => ({ version: { ...v, body: text, contentJson: textToDoc(text) } });
const settle = () =>
  act(async () => {
    for (let i = 0; i < 20; i += 1) await Promise.resolve();
  });

let versions: Version[];
let said: { text: string; tone: string }[];
let probe: TitleProbe;

beforeEach(() => {
  versions = [version(1, { origin: "pre_run" }), version(3, { origin: "displaced", label: "Before the cut" }), version(2, { title: "Low Water" })];
  said = [];
  probe = { trace: [], renamed: [], accepts: true };
});
afterEach(cleanup);

interface MountOptions extends WorldOptions {
  doc?: LocalDocument;
  field?: { localId: string; editable: boolean } | null;
}

function mount(options: MountOptions = {}) {
  const engine: Partial<FakeEngine> = { listVersions: async () => ({ versions: [...versions] }), ...options.engine };
  const World = worldOf({ ...options, engine });
  const doc = options.doc ?? localDoc();
  render(
    <World>
      <TitlesHarness probe={probe} field={options.field === undefined ? { localId: doc.localId, editable: true } : options.field}>
        {(titles) => <VersionsPanel doc={doc} embedded onSay={(s) => said.push(s)} titles={titles} />}
      </TitlesHarness>
    </World>,
  );
}

const rows = () => screen.getAllByRole("listitem").filter((el) => el.classList.contains("version-row"));
const button = (name: string | RegExp) => screen.getByRole("button", { name });

describe("VersionsPanel list", () => {
  it("lists versions newest first with their origin, label and title, and the right actions per row", async () => {
    mount();
    expect(screen.getByText("Looking up this poem's history…")).toBeTruthy();
    await settle();
    const [newest, middle, oldest] = rows();
    expect(newest!.textContent).toMatch(/^v3 · .+ · Replaced versionLatest/);
    expect(within(newest!).getByText("“Before the cut”")).toBeTruthy();
    expect(within(newest!).queryByRole("button", { name: /^Restore/ })).toBeNull();
    expect(within(newest!).getByRole("button", { name: "Compare with v2" })).toBeTruthy();
    expect(within(middle!).getByText("Called “Low Water” then")).toBeTruthy();
    expect(within(middle!).getByRole("button", { name: "Use this title" })).toBeTruthy();
    expect(within(middle!).getByRole("button", { name: "Restore v2" })).toBeTruthy();
    expect(oldest!.textContent).toContain("Safety copy");
    expect(within(oldest!).queryByRole("button", { name: /^Compare/ })).toBeNull();
  });

  it.each([
    ["a failed load", { listVersions: async () => Promise.reject(new Error("x")) }, "Couldn't load history just now."],
    ["a draft not yet sent", { listVersions: async () => null }, "This poem hasn't reached Lumeno yet."],
  ])("%s", async (_name, engine, sentence) => {
    mount({ engine });
    await settle();
    expect(screen.getByText(sentence)).toBeTruthy();
  });

  it("an empty list explains versions only while the desk's title field for this draft is editable", async () => {
    versions = [];
    mount();
    await settle();
    expect(screen.getByText(/A version is something else/)).toBeTruthy();
    cleanup();
    mount({ field: null });
    await settle();
    expect(screen.queryByText(/A version is something else/)).toBeNull();
  });

  it("shows chips for the runs of each version; one with a short id opens it in the reports tab", async () => {
    const runs: RunList = {
      runs: [
        { tool: "poem-rater", shortId: "rate01", permalinkPath: null, versionId: 103, versionNumber: 3, createdAt: AT, score: 6, issueCount: null },
        { tool: "passage-feedback", shortId: null, permalinkPath: null, versionId: 103, versionNumber: 3, createdAt: AT, score: null, issueCount: null },
      ],
    };
    const openStoredRun = vi.fn(async () => undefined);
    mount({ tools: { getRuns: async () => runs }, reports: { openStoredRun } });
    await settle();
    fireEvent.click(within(rows()[0]!).getByRole("button", { name: "Rate" }));
    expect(openStoredRun).toHaveBeenCalledWith("rate01");
    expect(within(rows()[0]!).getByText("Passage note").tagName).toBe("SPAN");
  });

  it.each([
    ["offline", { engine: { online: false } }, "Needs a connection"],
    ["in conflict", { doc: localDoc({ syncState: "conflict" }) }, null],
  ] as const)("%s the pin field and button are disabled", async (_name, options, reason) => {
    mount(options as MountOptions);
    await settle();
    expect((screen.getByLabelText(/Label/) as HTMLInputElement).disabled).toBe(true);
    expect((button("Pin version") as HTMLButtonElement).disabled).toBe(true);
    expect(screen.queryByText("Needs a connection")?.textContent ?? null).toBe(reason);
  });
});

describe("VersionsPanel pin", () => {
  it("pins with the trimmed label after handing over, clears the field and reloads the list", async () => {
    const trace: string[] = [];
    const pinVersion = vi.fn(async () => {
      trace.push("pin");
      versions = [...versions, version(4)];
      return { version: version(4), created: true };
    });
    mount({ api: { pinVersion } as Partial<DeskApiClient>, tools: { handOver: async () => void trace.push("hand") } });
    await settle();
    fireEvent.change(screen.getByLabelText(/Label/), { target: { value: "  Before the workshop  " } });
    fireEvent.click(button("Pin version"));
    expect(button("Pinning…")).toBeTruthy();
    await settle();
    expect(trace).toEqual(["hand", "pin"]);
    expect(pinVersion).toHaveBeenCalledWith(7, { label: "Before the workshop" });
    expect((screen.getByLabelText(/Label/) as HTMLInputElement).value).toBe("");
    expect(rows()[0]!.textContent).toMatch(/^v4/);
  });

  it.each([
    ["refused with mint_bound", async () => undefined, new DeskApiError("mint_bound", { status: 429 }), /too many preserved versions/],
    ["a failed hand-over", async () => Promise.reject(new Error("hand_over_failed:not_saved")), null, /^That version could not be pinned\.$/],
  ])("%s shows its sentence", async (_name, handOver, refusal, sentence) => {
    const pinVersion = vi.fn(async () => Promise.reject(refusal));
    mount({ api: { pinVersion } as Partial<DeskApiClient>, tools: { handOver } });
    await settle();
    fireEvent.click(button("Pin version"));
    await settle();
    expect(screen.getByRole("alert").textContent).toMatch(sentence);
    expect(pinVersion).toHaveBeenCalledTimes(refusal ? 1 : 0);
  });
});

describe("VersionsPanel restore", () => {
  const reply = (displacedVersionId: number | null): RestoreVersionReply => ({
    document: serverDoc({ rev: 5 }),
    restoredRev: 5,
    restoreVersionId: 102,
    displacedVersionId,
  });

  it("restores after handing over, pulls, relists, names the displaced version and offers the old title", async () => {
    const trace: string[] = [];
    const restoreVersion = vi.fn(async () => {
      trace.push("restore");
      return reply(107);
    });
    mount({
      api: { restoreVersion } as Partial<DeskApiClient>,
      tools: { handOver: async () => void trace.push("hand") },
      engine: {
        refresh: async () => void trace.push("pull"),
        listVersions: async () => {
          trace.push("list");
          return { versions: [...versions, version(7, { origin: "displaced" })] };
        },
        storedDocument: async () => localDoc({ title: "Tide" }),
      },
    });
    await settle();
    trace.length = 0;
    fireEvent.click(button("Restore v2"));
    expect(button("Restoring…")).toBeTruthy();
    await settle();
    expect(trace).toEqual(["hand", "restore", "pull", "list"]);
    expect(restoreVersion).toHaveBeenCalledWith(7, 102);
    expect(said).toEqual([{ text: "Restored v2. Your previous text is kept as v7.", tone: "polite" }]);
    expect(probe.trace).toEqual(["hold:start", "hold:done@5", "offer:v2:Low Water"]);
    expect(screen.getByText("The title hasn’t changed: v2 was called “Low Water”.", { selector: ".versions__offer p" })).toBeTruthy();
  });

  it("a restore the service refuses releases the title hold and shows its sentence", async () => {
    mount({ api: { restoreVersion: async () => Promise.reject(new DeskApiError("server_error", { status: 500 })) } as Partial<DeskApiClient> });
    await settle();
    fireEvent.click(button("Restore v2"));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("That version could not be restored.");
    expect(probe.trace).toEqual(["hold:start", "hold:failed"]);
    expect(said).toEqual([]);
  });
});

describe("VersionsPanel titles", () => {
  it("takes a version's title back through the desk's title field, and says so when the field refuses", async () => {
    mount();
    await settle();
    fireEvent.click(within(rows()[1]!).getByRole("button", { name: "Use this title" }));
    expect(probe.renamed).toEqual(["Low Water"]);
    expect(screen.queryByRole("alert")).toBeNull();
    probe.accepts = false;
    fireEvent.click(within(rows()[1]!).getByRole("button", { name: "Use this title" }));
    expect(screen.getByRole("alert").textContent).toMatch(/^Couldn’t change the title\./);
  });

  it("a title cannot be taken while the field belongs to another draft or a restore holds it", async () => {
    mount({ field: { localId: "local-9999", editable: true } });
    await settle();
    expect((within(rows()[1]!).getByRole("button", { name: "Use this title" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("the restored title offer is taken with Use this title too, or dropped with Keep the current title", async () => {
    mount({ api: { restoreVersion: async () => reply(null) } as Partial<DeskApiClient>, engine: { storedDocument: async () => null } });
    await settle();
    fireEvent.click(button("Restore v2"));
    await settle();
    expect(said[0]?.text).toBe("Restored v2.");
    // The hold keeps the title until the engine has the restored revision (serverRev 3 < 5).
    expect((button("Use this title too") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(button("Keep the current title"));
    expect(screen.queryByText(/The title hasn’t changed/)).toBeNull();
    expect(probe.trace.at(-1)).toBe("offer:none");
  });

  function reply(displacedVersionId: number | null): RestoreVersionReply {
    return { document: serverDoc({ rev: 5 }), restoredRev: 5, restoreVersionId: 102, displacedVersionId };
  }
});

describe("VersionsPanel compare", () => {
  const rater = (overall: number, imagery: number): RunDetail =>
    ({ tool: "poem-rater", verdict: { overallScore: overall, scores: { imagery, rhythm: 5, originality: 5, emotion: 5, craft: 5 } }, shortId: "x", versionNumber: 1, permalinkPath: "/r/x", versionId: 1, createdAt: AT }) as unknown as RunDetail;
  const runList = (numbers: number[]): RunList => ({
    runs: numbers.map((n) => ({ tool: "poem-rater", shortId: `rate0${n}`, permalinkPath: null, versionId: 100 + n, versionNumber: n, createdAt: AT, score: 5, issueCount: null })),
  });
  const bodies: Record<number, string> = { 102: "the tide\ncomes in\nat dusk", 103: "the tide\ncomes in fast\nat dusk" };

  function mountCompare(runNumbers: number[], scores: Record<string, RunDetail>) {
    mount({
      engine: { loadVersion: async (_l, id) => (id in bodies ? detail(versions.find((v) => v.id === id)!, bodies[id]!) : null) },
      tools: { getRuns: async () => runList(runNumbers), getRun: async (_d, shortId) => scores[shortId] ?? Promise.reject(new Error("gone")) },
    });
  }

  it("shows the line diff, the counts and the rubric deltas, and Back returns to the list", async () => {
    mountCompare([2, 3], { rate02: rater(6, 4), rate03: rater(0, 7) });
    await settle();
    fireEvent.click(button("Compare with v2"));
    expect(document.activeElement?.textContent).toBe("‹ Revisions");
    await settle();
    expect(screen.getByRole("heading", { name: "v2 → v3" })).toBeTruthy();
    const lines = screen.getAllByRole("listitem").filter((el) => el.classList.contains("compare__line"));
    expect(lines.map((li) => li.textContent)).toEqual(["the tide", "−Removed: comes in", "»Revised: comes in fast", "at dusk"]);
    expect(screen.getByText(/Lines revised/).textContent).toBe("Lines revised 2");
    expect(screen.getByRole("row", { name: /Imagery/ }).textContent).toBe("Imageryv2 4v3 7+3");
    expect(screen.getByRole("row", { name: /Overall/ }).textContent).toBe("Overallv2 6v3 0\u22126");
    expect(screen.getByText("A 0 score means the rater declined to rate that version.")).toBeTruthy();
    fireEvent.click(button("‹ Revisions"));
    expect(rows()).toHaveLength(3);
  });

  it("keeps the scores of the compare on show when an earlier compare's runs answer last", async () => {
    const held: Array<{ shortId: string; answer: () => void }> = [];
    const scores: Record<string, RunDetail> = { rate01: rater(3, 2), rate02: rater(6, 4), rate03: rater(8, 7) };
    const all: Record<number, string> = { ...bodies, 101: "the tide\nat dusk" };
    mount({
      engine: { loadVersion: async (_l, id) => detail(versions.find((v) => v.id === id)!, all[id]!) },
      tools: {
        getRuns: async () => runList([1, 2, 3]),
        getRun: (_d, shortId) => new Promise((resolve) => held.push({ shortId, answer: () => resolve(scores[shortId]!) })),
      },
    });
    await settle();
    fireEvent.click(button("Compare with v2"));
    await settle();
    const first = held.splice(0);
    fireEvent.click(button("‹ Revisions"));
    fireEvent.click(button("Compare with v1"));
    await settle();
    for (const run of held.splice(0)) run.answer();
    await settle();
    expect(screen.getByRole("row", { name: /Imagery/ }).textContent).toBe("Imageryv1 2v2 4+2");
    for (const run of first) run.answer();
    await settle();
    expect(screen.getByRole("heading", { name: "v1 → v2" })).toBeTruthy();
    expect(screen.getByRole("row", { name: /Imagery/ }).textContent).toBe("Imageryv1 2v2 4+2");
  });

  it("without rater scores on both versions asks for a run; a version that cannot be read fails the view", async () => {
    mountCompare([3], { rate03: rater(6, 6) });
    await settle();
    fireEvent.click(button("Compare with v2"));
    await settle();
    expect(screen.getByText("Run the rater on both versions to see score deltas.")).toBeTruthy();
    fireEvent.click(button("‹ Revisions"));
    fireEvent.click(button("Compare with v1"));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("Couldn't read that version just now.");
  });
});
