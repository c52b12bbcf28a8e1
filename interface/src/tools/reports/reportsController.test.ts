import { describe, expect, it } from "vitest";
import { ToolRunRefusal } from "../../session";
import { createReportsStore, DEFAULT_REPORTS } from "./reportsController";
import { INITIAL_SLOT } from "./reportsSlot";
import { FakeDeskTools } from "./testing/fakeDeskTools";
import { ECHOES_RUN, poemRating, storedRun } from "./testing/samples";

const NOT_POEM = "This doesn't look like a poem — every line ends on a full stop and nothing rhymes, runs on, or repeats. If it is one, submit again to rate it anyway.";
const PUBLISHED = "This is a published work Lumeno hosts, not a draft — the tools won't review it as one.";

function setup(openId: number | null = 7) {
  const tools = new FakeDeskTools();
  const store = createReportsStore(tools);
  store.setOpenId(openId);
  let published = 0;
  store.subscribe(() => (published += 1));
  return { tools, store, published: () => published, view: () => store.view() };
}

const settle = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

describe("one run per draft", () => {
  it("ignores a second start while the first is pending and makes no request", async () => {
    const { tools, view } = setup();
    const first = view().submit("poem-rater");
    void view().submit("poem-rater");
    void view().runReport("echoes");
    void view().readAloud();
    expect(tools.trace).toEqual(["submitReview:poem-rater,7"]);
    expect(view().busy).toBe(true);
    expect(view().state.pending).toEqual({ kind: "submit", toolKey: "poem-rater" });
    tools.reply("submitReview", { cached: false, result: poemRating(3) });
    await first;
    expect(view().busy).toBe(false);
  });

  it("lets two drafts each run at once and lands each outcome in the slot captured at the start", async () => {
    const { tools, store, view } = setup(1);
    const onA = view().submit("poem-rater");
    store.setOpenId(2);
    const onB = view().runReport("echoes");
    expect(tools.open).toEqual(["submitReview", "runReport"]);
    tools.reply("submitReview", { cached: true, result: poemRating(5) });
    await onA;
    expect(view().state.verdict).toBeNull();
    expect(view().state.pending).toEqual({ kind: "report", reportKey: "echoes" });
    store.setOpenId(1);
    expect(view().state.verdict).toEqual({ result: poemRating(5), cached: true, stored: false });
    expect(view().state.knownVersion).toBe(5);
    expect(view().state.runsToken).toBe(1);
    tools.reply("runReport", ECHOES_RUN);
    await onB;
    expect(view().state.report).toBeNull();
    expect(store.slotOf(2)?.report).toEqual(ECHOES_RUN);
  });

  it("does nothing while no draft with a server id is open", async () => {
    const { tools, view, published } = setup(null);
    await view().submit("poem-rater");
    await view().readAloud();
    await view().runReport("echoes");
    await view().openStoredRun("abc123def");
    view().setAim("x");
    view().noteVersion(4);
    expect(view().dismissSlot()).toBe(false);
    expect(tools.trace).toEqual([]);
    expect(published()).toBe(0);
    expect(view().state).toBe(INITIAL_SLOT);
  });

  it("offers an idle default outside any provider", async () => {
    await DEFAULT_REPORTS.submit("poem-rater");
    expect(DEFAULT_REPORTS.dismissSlot()).toBe(false);
    expect(DEFAULT_REPORTS.busy).toBe(false);
  });
});

describe("submit", () => {
  it("sends the trimmed aim as a story rating's premise, and none for blank aims or other tools", async () => {
    const cases: [string, "story-rater" | "story-checker", object][] = [
      ["  A quiet scene.  ", "story-rater", { premise: "A quiet scene.", expectDraftId: 7 }],
      ["   ", "story-rater", { expectDraftId: 7 }],
      ["A quiet scene.", "story-checker", { expectDraftId: 7 }],
    ];
    for (const [aim, toolKey, sent] of cases) {
      const { tools, view } = setup();
      view().setAim(aim);
      void view().submit(toolKey);
      expect(tools.reviewOptions).toEqual([sent]);
    }
  });

  it("keeps the larger known version and clears the earlier report and errors", async () => {
    const { tools, view } = setup();
    view().noteVersion(6);
    void view().runReport("echoes");
    tools.fail("runReport", new ToolRunRefusal("Needs a connection", "network"));
    await settle();
    const run = view().runReport("echoes");
    tools.reply("runReport", ECHOES_RUN);
    await run;
    const rating = view().submit("poem-rater");
    tools.reply("submitReview", { cached: false, result: poemRating(3) });
    await rating;
    expect(view().state).toMatchObject({ knownVersion: 6, report: null, error: null, pending: null });
    const unnumbered = view().submit("poem-rater");
    tools.reply("submitReview", { cached: false, result: poemRating(null) });
    await unnumbered;
    expect(view().state.knownVersion).toBe(6);
  });

  it("sorts refusals into the confirmation row, the withheld sentence or the error", async () => {
    const { tools, view } = setup();
    const refusals = [
      { code: "not_poem_like", sentence: NOT_POEM, expected: { confirmFor: "poem-rater", error: NOT_POEM, withheld: null } },
      { code: "published_work", sentence: PUBLISHED, expected: { confirmFor: null, error: null, withheld: PUBLISHED } },
      { code: "rate_limited", sentence: "Limit.", expected: { error: "Limit.", withheld: null, confirmFor: null } },
    ];
    for (const { code, sentence, expected } of refusals) {
      const run = view().submit("poem-rater");
      tools.fail("submitReview", new ToolRunRefusal(sentence, code));
      await run;
      expect(view().state).toMatchObject({ pending: null, ...expected });
    }
  });

  it("confirms a not-a-poem refusal by running again with confirmNotPoem, or dismisses it", async () => {
    const { tools, view } = setup();
    const refused = view().submit("poem-rater");
    tools.fail("submitReview", new ToolRunRefusal(NOT_POEM, "not_poem_like"));
    await refused;
    view().dismissConfirm();
    expect(view().state).toMatchObject({ confirmFor: null, error: null });
    const again = view().submit("poem-rater");
    tools.fail("submitReview", new ToolRunRefusal(NOT_POEM, "not_poem_like"));
    await again;
    const confirmed = view().submit("poem-rater", { confirmNotPoem: true });
    expect(view().state.confirmFor).toBeNull();
    expect(tools.reviewOptions.at(-1)).toEqual({ confirmNotPoem: true, expectDraftId: 7 });
    tools.reply("submitReview", { cached: false, result: poemRating(2, 0) });
    await confirmed;
    expect(view().state.verdict?.result).toEqual(poemRating(2, 0));
  });

  it("shows the generic sentence for a failure that is not a refusal", async () => {
    const { tools, view } = setup();
    const run = view().submit("poem-checker");
    tools.fail("submitReview", new Error("boom"));
    await run;
    expect(view().state.error).toBe("That run didn't go through. Try again in a moment.");
  });
});

describe("read-aloud and text reports", () => {
  it("clears the error on a read-aloud run and sets it on a failure", async () => {
    const { tools, view } = setup();
    const failed = view().readAloud();
    expect(tools.trace).toEqual(["readAloud:7"]);
    tools.fail("readAloud", new ToolRunRefusal("Needs a connection", "network"));
    await failed;
    expect(view().state).toMatchObject({ pending: null, error: "Needs a connection" });
    const ok = view().readAloud();
    expect(view().state.error).toBeNull();
    tools.reply("readAloud", { cached: false, result: { durationSec: 3, bodyHash: "h" } });
    await ok;
    expect(view().state).toMatchObject({ pending: null, error: null });
  });

  it("shows a report in place of the verdict and keeps a report failure apart from review errors", async () => {
    const { tools, view } = setup();
    const rating = view().submit("poem-rater");
    tools.fail("submitReview", new ToolRunRefusal("Limit.", "rate_limited"));
    await rating;
    const failed = view().runReport("benchmark");
    expect(view().state.error).toBe("Limit.");
    tools.fail("runReport", new ToolRunRefusal("The corpus benchmark isn't warmed up yet — check back soon.", "retry_later"));
    await failed;
    expect(view().state.reportError).toBe("The corpus benchmark isn't warmed up yet — check back soon.");
    view().dismissError();
    expect(view().state).toMatchObject({ error: null, reportError: null, withheld: null });
    const shown = view().submit("poem-rater");
    tools.reply("submitReview", { cached: false, result: poemRating(3) });
    await shown;
    const report = view().runReport("echoes");
    expect(tools.trace.at(-1)).toBe("runReport:echoes,7");
    tools.reply("runReport", ECHOES_RUN);
    await report;
    expect(view().state).toMatchObject({ report: ECHOES_RUN, verdict: null, reportError: null });
  });
});

describe("stored runs and dismissal", () => {
  it("opens a stored run even while a run is pending, and reloads the list when it cannot", async () => {
    const { tools, view } = setup();
    void view().submit("poem-rater");
    const opened = view().openStoredRun("stored001");
    expect(tools.trace.at(-1)).toBe("getRun:7,stored001");
    tools.reply("getRun", storedRun("stored001"));
    await opened;
    expect(view().state.verdict).toEqual({ result: storedRun("stored001"), cached: false, stored: true });
    const missing = view().openStoredRun("gone00001");
    tools.fail("getRun", new Error("not found"));
    await missing;
    expect(view().state.verdict?.result).toEqual(storedRun("stored001"));
    expect(view().state.runsToken).toBe(1);
  });

  it("answers whether Escape had anything to dismiss", async () => {
    const { tools, view } = setup();
    expect(view().dismissSlot()).toBe(false);
    const run = view().runReport("echoes");
    tools.reply("runReport", ECHOES_RUN);
    await run;
    expect(view().dismissSlot()).toBe(true);
    expect(view().state).toMatchObject({ verdict: null, report: null });
    expect(view().dismissSlot()).toBe(false);
  });

  it("raises the known version only upwards and ignores null", () => {
    const { view } = setup();
    view().noteVersion(4);
    view().noteVersion(2);
    view().noteVersion(null);
    expect(view().state.knownVersion).toBe(4);
  });
});

describe("publishing and forgetting slots", () => {
  it("publishes nothing for a patch that changes nothing", () => {
    const { view, published } = setup();
    view().setAim("one");
    const before = view();
    view().setAim("one");
    view().dismissVerdict();
    view().dismissReport();
    expect(published()).toBe(1);
    expect(view()).toBe(before);
  });

  it("forgets idle slots of drafts no longer listed and keeps the pending ones", async () => {
    const { tools, store, view } = setup(1);
    view().setAim("kept until unlisted");
    store.setOpenId(2);
    const pending = view().submit("poem-rater");
    store.setListedIds(new Set([3]));
    expect(store.slotOf(1)).toBeUndefined();
    expect(store.slotOf(2)?.pending).not.toBeNull();
    tools.reply("submitReview", { cached: false, result: poemRating(3) });
    await pending;
    expect(store.slotOf(2)?.verdict).not.toBeNull();
  });
});
