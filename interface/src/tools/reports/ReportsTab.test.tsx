// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { textToDoc } from "../../contract";
import { ToolRunRefusal } from "../../session";
import type { LocalDocument } from "../../writing-core";
import { localDoc } from "../../writing-core/testing/fixtures";
import { poemRating, runSummary, storedRun } from "./testing/samples";
import { tabWorld } from "./testing/tabWorld";

afterEach(cleanup);

const POEM = "The heron stands in water\nand the water holds the sky";
const NOT_POEM = "This doesn't look like a poem — every line ends on a full stop and nothing rhymes, runs on, or repeats. If it is one, submit again to rate it anyway.";

function draft(text: string, over: Partial<LocalDocument> = {}): LocalDocument {
  return localDoc({ contentJson: textToDoc(text), body: text, ...over });
}

const flush = () => act(async () => undefined);
const cell = (name: string) => screen.getByRole("button", { name: new RegExp(`^${name}`) });

describe("submit block", () => {
  it("sends one run for two quick presses and shows the verdict when it lands", async () => {
    const { tools, mount } = tabWorld();
    mount(draft(POEM));
    fireEvent.click(cell("Rate this draft"));
    fireEvent.click(cell("Rate this draft"));
    expect(tools.trace.filter((call) => call.startsWith("submitReview"))).toEqual(["submitReview:poem-rater,7"]);
    expect(cell("Rate this draft").getAttribute("aria-busy")).toBe("true");
    expect(cell("Rate this draft").textContent).toContain("Running…");
    expect(cell("Check this draft")).toHaveProperty("disabled", true);
    tools.reply("submitReview", { cached: false, result: poemRating(3) });
    await flush();
    const card = screen.getByRole("region", { name: "Rate verdict, version 3" });
    expect(within(card).queryByText("About an earlier version of this draft.")).toBeNull();
    expect(screen.getByText("Rate verdict ready, version 3.")).toBeTruthy();
    fireEvent.click(within(card).getByRole("button", { name: "Dismiss" }));
    expect(document.activeElement).toBe(cell("Rate this draft"));
  });

  it("lands a rating started on draft A in A's slot while draft B is open", async () => {
    const { tools, mount } = tabWorld();
    const view = mount(draft(POEM));
    fireEvent.click(cell("Rate this draft"));
    view.show(draft(POEM, { id: 8, localId: "local-0008" }));
    expect(cell("Rate this draft")).toHaveProperty("disabled", false);
    tools.reply("submitReview", { cached: false, result: poemRating(3) });
    await flush();
    expect(screen.queryByRole("region", { name: "Rate verdict, version 3" })).toBeNull();
    view.show(draft(POEM));
    expect(screen.getByRole("region", { name: "Rate verdict, version 3" })).toBeTruthy();
  });

  it("leaves focus where the writer is when another draft opens under a shown verdict", async () => {
    const { tools, mount } = tabWorld();
    const view = mount(draft(POEM));
    fireEvent.click(cell("Rate this draft"));
    tools.reply("submitReview", { cached: false, result: poemRating(3) });
    await flush();
    expect(screen.getByRole("region", { name: "Rate verdict, version 3" })).toBeTruthy();
    const page = document.body.appendChild(document.createElement("textarea"));
    page.focus();
    view.show(draft(POEM, { id: 8, localId: "local-0008" }));
    await flush();
    expect(document.activeElement).toBe(page);
    page.remove();
  });

  it("offers the not-a-poem confirmation with its button focused, and Keep writing returns to the cell", async () => {
    const { tools, mount } = tabWorld();
    mount(draft(POEM));
    fireEvent.click(cell("Rate this draft"));
    tools.fail("submitReview", new ToolRunRefusal(NOT_POEM, "not_poem_like"));
    await flush();
    const row = screen.getByRole("alert");
    expect(within(row).getByText(NOT_POEM)).toBeTruthy();
    const anyway = screen.getByRole("button", { name: "Rate it anyway" });
    expect(document.activeElement).toBe(anyway);
    expect(cell("Check this draft")).toHaveProperty("disabled", true);
    expect(cell("Analyze this draft")).toHaveProperty("disabled", true);
    fireEvent.click(screen.getByRole("button", { name: "Keep writing" }));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(document.activeElement).toBe(cell("Rate this draft"));
    fireEvent.click(cell("Rate this draft"));
    tools.fail("submitReview", new ToolRunRefusal(NOT_POEM, "not_poem_like"));
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Rate it anyway" }));
    expect(tools.reviewOptions.at(-1)).toEqual({ confirmNotPoem: true, expectDraftId: 7 });
  });

  it("leaves focus where the writer is on returning to a draft whose confirmation is still open", async () => {
    const { tools, mount } = tabWorld();
    const view = mount(draft(POEM));
    fireEvent.click(cell("Rate this draft"));
    tools.fail("submitReview", new ToolRunRefusal(NOT_POEM, "not_poem_like"));
    await flush();
    const page = document.body.appendChild(document.createElement("textarea"));
    page.focus();
    view.show(draft(POEM, { id: 8, localId: "local-0008" }));
    view.show(draft(POEM));
    await flush();
    expect(screen.getByRole("button", { name: "Rate it anyway" })).toBeTruthy();
    expect(document.activeElement).toBe(page);
    page.remove();
  });

  it("disables every cell of a single-line poem and says why", () => {
    const { mount } = tabWorld();
    mount(draft("just the one line"));
    for (const name of ["Rate this draft", "Check this draft", "Analyze this draft"]) expect(cell(name)).toHaveProperty("disabled", true);
    expect(screen.getByText("Poems need at least two lines for rating and checking.")).toBeTruthy();
  });

  it("sends a story's trimmed aim with its rating", () => {
    const { tools, mount } = tabWorld();
    mount(draft("A long enough story.\nWith two lines.", { kind: "story" }));
    const aim = screen.getByLabelText(/What this piece is trying to do/);
    expect(aim.getAttribute("aria-describedby")).toBeTruthy();
    fireEvent.change(aim, { target: { value: "  The restraint is the point. " } });
    fireEvent.click(cell("Rate this draft"));
    expect(tools.reviewOptions).toEqual([{ premise: "The restraint is the point.", expectDraftId: 7 }]);
    expect(aim).toHaveProperty("readOnly", true);
  });

  it("shows only Soon while the account lacks submit_review, and no past verdicts", () => {
    const { tools, mount } = tabWorld({ capabilities: { submit_review: "absent" } });
    mount(draft(POEM));
    expect(within(screen.getByRole("region", { name: "Submit for review" })).getByText("Soon")).toBeTruthy();
    expect(screen.queryByRole("button", { name: /Rate this draft/ })).toBeNull();
    expect(tools.trace.some((call) => call.startsWith("getRuns"))).toBe(false);
  });

  it("names the condition of a draft not yet saved to the service", () => {
    const { mount } = tabWorld();
    const { container } = mount(draft(POEM, { serverRev: null }));
    expect(container.querySelector(".reports-tab__condition")?.textContent).toBe("Save to Lumeno first");
  });
});

describe("past verdicts", () => {
  const seven = [
    ...Array.from({ length: 7 }, (_, i) => runSummary({ shortId: `run00000${i}`, versionNumber: 7 - i, score: i === 0 ? 0 : 6 })),
    runSummary({ shortId: null, versionNumber: 9 }),
  ];

  it("lists five of seven openable runs, then all of them, with their outcomes", async () => {
    const { tools, mount } = tabWorld();
    mount(draft(POEM));
    tools.reply("getRuns", { runs: seven });
    await flush();
    const list = screen.getByRole("region", { name: "Past verdicts" });
    expect(within(list).getAllByRole("button", { name: /^v\d/ })).toHaveLength(5);
    expect(within(list).getByRole("button", { name: "v7 · Rate Declined" })).toBeTruthy();
    fireEvent.click(within(list).getByRole("button", { name: "Show all 7" }));
    expect(within(list).getAllByRole("button", { name: /^v\d/ })).toHaveLength(7);
  });

  it.each([
    [{ tool: "passage-feedback" as const, score: null, issueCount: null }, "v1 · Note Analyzed"],
    [{ tool: "poem-checker" as const, score: null, issueCount: 1 }, "v1 · Check 1 issue"],
    [{ tool: "story-analyzer" as const, score: null, issueCount: 4 }, "v1 · Analyze 4 issues"],
    [{ tool: "poem-rater" as const, score: 7.5, issueCount: null }, "v1 · Rate 7.5/10"],
  ])("reads a row as %s", async (fields, name) => {
    const { tools, mount } = tabWorld();
    mount(draft(POEM));
    tools.reply("getRuns", { runs: [runSummary(fields)] });
    await flush();
    const row = screen.getByRole("region", { name: "Past verdicts" }).querySelector(".past-verdicts__row")!;
    expect([...row.children].map((part) => part.textContent).join(" ")).toBe(name);
  });

  it("shows a passage note's run as a plain row that asks for no opening", async () => {
    const { tools, mount } = tabWorld();
    mount(draft(POEM));
    tools.reply("getRuns", { runs: [runSummary({ shortId: "note00001", tool: "passage-feedback", score: null, issueCount: null }), runSummary({ shortId: "run000002", versionNumber: 2 })] });
    await flush();
    const list = screen.getByRole("region", { name: "Past verdicts" });
    expect(within(list).getAllByRole("button", { name: /^v\d/ }).map((row) => row.getAttribute("data-short-id"))).toEqual(["run000002"]);
    expect(within(list).getByText("· Note")).toBeTruthy();
    fireEvent.click(within(list).getByText("· Note"));
    expect(tools.calls).not.toContain("getRun");
  });

  it("reopens a stored run, tells the card of a later version, and returns focus to its row", async () => {
    const { tools, mount } = tabWorld();
    mount(draft(POEM));
    tools.reply("getRuns", { runs: [runSummary({ shortId: "stored004", versionNumber: 4 })] });
    await flush();
    fireEvent.click(screen.getByRole("button", { name: /^v4/ }));
    tools.reply("getRun", storedRun("stored004", 3));
    await flush();
    const card = screen.getByRole("region", { name: "Rate verdict, version 3" });
    expect(within(card).getByText("About an earlier version of this draft.")).toBeTruthy();
    expect(within(card).getByText("· replay")).toBeTruthy();
    fireEvent.click(within(card).getByRole("button", { name: "Dismiss" }));
    expect(document.activeElement).toBe(screen.getByRole("button", { name: /^v4/ }));
  });

  it("reloads after a fresh verdict, keeps its rows when a load fails, and drops a stored run it cannot open", async () => {
    const { tools, mount } = tabWorld();
    mount(draft(POEM));
    tools.reply("getRuns", { runs: [runSummary({ shortId: "first0001" })] });
    await flush();
    fireEvent.click(cell("Rate this draft"));
    tools.reply("submitReview", { cached: false, result: poemRating(2) });
    await flush();
    tools.fail("getRuns", new Error("network"));
    await flush();
    expect(screen.getByRole("button", { name: /^v1/ })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: /^v1/ }));
    tools.fail("getRun", new Error("not found"));
    await flush();
    expect(tools.open.filter((call) => call === "getRuns")).toHaveLength(1);
    expect(screen.getByRole("region", { name: "Rate verdict, version 2" })).toBeTruthy();
  });
});

describe("text reports", () => {
  it("marks the running report, shows its card and dismisses it", async () => {
    const { tools, mount } = tabWorld();
    mount(draft(POEM));
    fireEvent.click(screen.getByRole("button", { name: "Rhythm" }));
    const reading = screen.getByRole("button", { name: "Reading…" });
    expect(reading.getAttribute("aria-busy")).toBe("true");
    expect(screen.getByRole("button", { name: "Echoes" })).toHaveProperty("disabled", true);
    tools.reply("runReport", { reportKey: "rhythm", cached: false, result: { report: "rhythm", ok: true, unit: "line", lengths: [], mean: 0, stdev: 0, verdict: "even keel" } });
    await flush();
    const card = screen.getByRole("region", { name: "Rhythm report" });
    fireEvent.click(within(card).getByRole("button", { name: "Dismiss" }));
    expect(screen.queryByRole("region", { name: "Rhythm report" })).toBeNull();
  });

  it("shows a report failure as an alert under the rows, and the AI note for stories", async () => {
    const { tools, mount } = tabWorld();
    mount(draft("A story.\nOf two lines.", { kind: "story" }));
    expect(screen.getByText("These reports read poems — story reports live in the row above.")).toBeTruthy();
    expect(screen.queryByText("AI REPORTS")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Dialogue tags" }));
    tools.fail("runReport", new ToolRunRefusal("Needs a connection", "network"));
    await flush();
    expect(screen.getByRole("alert").textContent).toBe("Needs a connection");
  });

  it("gives the offline reason under the rows only when no condition line says it", () => {
    const { mount } = tabWorld({ capabilities: { reports: "unknown" } });
    mount(draft(POEM));
    expect(screen.getAllByText("Needs a connection")).toHaveLength(2);
  });
});
