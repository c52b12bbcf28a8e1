// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ProgressSnapshot } from "../contract";
import type { ProgressSentence } from "./GoalCard";
import { ProgressRegion } from "./ProgressRegion";
import type { GoalChangeResult } from "./progressState";
import { regionScrollTop } from "./regionFocus";
import type { ProgressRegionView } from "./regionView";
import { busySnapshot, dailyTarget, goal, NO_COUNTS, snapshot, streak, week } from "./testing/snapshots";

afterEach(cleanup);

function mount(view: ProgressRegionView, focusToken: number | null = null) {
  const said: ProgressSentence[] = [];
  let answer: (result: GoalChangeResult) => void = () => undefined;
  const pending = () => new Promise<GoalChangeResult>((resolve) => (answer = resolve));
  const setGoal = vi.fn(pending);
  const archiveGoal = vi.fn(pending);
  const element = (token: number | null) => (
    <ProgressRegion view={view} setGoal={setGoal} archiveGoal={archiveGoal} onSay={(s) => said.push(s)} focusToken={token} />
  );
  const rendered = render(element(focusToken));
  return {
    said,
    setGoal,
    archiveGoal,
    rendered,
    refocus: (token: number | null) => rendered.rerender(element(token)),
    async answer(result: GoalChangeResult) {
      await act(async () => answer(result));
    },
  };
}

const live = (snap: ProgressSnapshot, inertReason: string | null = null): ProgressRegionView => ({ kind: "live", snapshot: snap, inertReason });
const card = (name: string) => screen.getByRole("region", { name });

describe("ProgressRegion views", () => {
  it("draws nothing when hidden", () => {
    const { rendered } = mount({ kind: "hidden" });
    expect(rendered.container.innerHTML).toBe("");
  });

  it("shows a muted Soon block when the capability is absent", () => {
    mount({ kind: "soon" });
    const region = screen.getByRole("region", { name: "Writing progress" });
    expect(region.textContent).toBe("Writing progressSoon");
  });

  it("lays out the run, the goal, the week's note and the strip", () => {
    const snap = busySnapshot({
      insight: { key: "pace_vs_prior", weekStart: "2026-02-23", headline: "Quicker than last week", value: 12.5, unit: "%", detail: "A steadier week." },
    });
    mount(live(snap));
    const run = card("Writing run");
    expect(within(run).getByText("3 days running")).toBeTruthy();
    expect(within(run).getByText("Your best run is 9 days.")).toBeTruthy();
    expect(within(run).getAllByRole("definition").map((d) => d.textContent)).toEqual(["03", "09", "00"]);
    expect(within(run).queryByText(/banked rest day covers/)).toBeNull();

    const goalCard = card("Writing goal");
    expect(within(goalCard).getByText("Goal")).toBeTruthy();
    expect(within(goalCard).getByText("40% of the way")).toBeTruthy();
    expect(within(goalCard).getByRole("progressbar", { name: "40 percent of the target" })).toBeTruthy();
    expect(goalCard.querySelector(".progress-goal__figure")?.textContent).toBe("400 words of 1,000");
    expect(within(goalCard).getAllByRole("definition").map((d) => d.textContent)).toEqual(["200 words", "50 words", "600 words"]);
    expect(within(goalCard).getByText("On pace. 150 words left today — the rest is spread evenly across 3 writing days.")).toBeTruthy();

    const note = card("This week's note");
    expect(within(note).getByText("The week of February 23–March 1")).toBeTruthy();
    expect(within(note).getByText("12.5%")).toBeTruthy();

    const strip = card("Eight-week progress");
    expect(within(strip).getByText("1,200 words")).toBeTruthy();
    expect(within(strip).getByRole("img").getAttribute("aria-label")).toBe("words by week: week of Feb 23, 900; week of Mar 2, 300.");
    expect(within(strip).getByText("Feb 23")).toBeTruthy();
    expect(within(strip).getByText("This week")).toBeTruthy();
    const bars = strip.querySelectorAll("rect");
    expect(Array.from(bars, (b) => [b.getAttribute("height"), b.getAttribute("opacity")])).toEqual([
      ["44.0", "0.65"],
      ["14.7", "1"],
    ]);
  });

  it("a met target shows its chip, and a weekly goal says This week", () => {
    const snap = busySnapshot({
      goal: goal({ cadence: "weekly", endDate: null, target: 1_000 }),
      goalProgress: 1_500,
      dailyTarget: dailyTarget({ remaining: 0 }),
    });
    mount(live(snap));
    const goalCard = card("Writing goal");
    expect(within(goalCard).getByText("This week")).toBeTruthy();
    expect(within(goalCard).getByText("Target met")).toBeTruthy();
    expect(within(goalCard).getByRole("progressbar").getAttribute("aria-valuenow")).toBe("100");
    expect(within(goalCard).getByText(/^The target is met\./)).toBeTruthy();
    expect(within(goalCard).getByText("Nothing owed")).toBeTruthy();
  });

  it("a goal the service gives no daily target for still shows as the writer's goal, with its form to change it", () => {
    mount(live(busySnapshot({ dailyTarget: null })));
    const goalCard = card("Writing goal");
    expect(within(goalCard).queryByText("No goal set")).toBeNull();
    expect(within(goalCard).getByText("40% of the way")).toBeTruthy();
    expect(goalCard.querySelector(".progress-goal__figure")?.textContent).toBe("400 words of 1,000");
    expect(within(goalCard).getAllByRole("definition").map((d) => d.textContent)).toEqual(["—", "50 words", "600 words"]);
    fireEvent.click(within(goalCard).getByRole("button", { name: "Change the goal" }));
    expect(within(goalCard).getByRole("button", { name: "Replace the goal →" })).toBeTruthy();
  });

  it("an active one-day run with a banked rest day", () => {
    mount(live(busySnapshot({ streak: streak({ status: "active", currentStreak: 1, longestStreak: 1, freezesAvailable: 2 }) })));
    const run = card("Writing run");
    expect(within(run).getByText("1 day running")).toBeTruthy();
    expect(within(run).getAllByRole("definition")[0]?.textContent).toBe("01");
    expect(within(run).getByText("A banked rest day covers a day away on its own — you never have to spend one by hand.")).toBeTruthy();
  });

  it("draws no strip when the weeks hold nothing in the goal's unit", () => {
    mount(live(busySnapshot({ goal: goal({ unit: "lines" }) })));
    expect(screen.queryByRole("region", { name: "Eight-week progress" })).toBeNull();
  });

  it("offline, still shows the last snapshot with the reason beside the form's buttons", () => {
    mount(live(snapshot({ streak: streak({ longestStreak: 4, status: "idle" }) }), "Needs a connection"));
    const goalCard = card("Writing goal");
    expect(within(goalCard).getByText("No goal set")).toBeTruthy();
    expect(within(goalCard).getByText("Needs a connection")).toBeTruthy();
    expect(within(goalCard).getByRole("button", { name: "Set the goal →" }).getAttribute("aria-disabled")).toBe("true");
    expect(within(card("Writing run")).getByText("No run going yet")).toBeTruthy();
  });

  it("with every count 0 the strip is absent while the run still shows", () => {
    mount(live(snapshot({ streak: streak({ longestStreak: 2 }), last8Weeks: [week("2026-02-23"), week("2026-03-02")] })));
    expect(screen.queryByRole("region", { name: "Eight-week progress" })).toBeNull();
    expect(screen.getByRole("region", { name: "Writing run" })).toBeTruthy();
  });
});

describe("ProgressRegion goal changes", () => {
  it("setting a first goal says Goal saved. politely", async () => {
    const h = mount(live(busySnapshot({ goal: null, dailyTarget: null, todayCounts: NO_COUNTS })));
    fireEvent.change(screen.getByLabelText("Finish by"), { target: { value: "2026-04-01" } });
    fireEvent.click(screen.getByRole("button", { name: "Set the goal →" }));
    expect(h.setGoal).toHaveBeenCalledWith({ unit: "words", cadence: "deadline", target: 500, daysOff: [], endDate: "2026-04-01" });
    await h.answer({ ok: true });
    expect(h.said).toEqual([{ text: "Goal saved.", tone: "polite" }]);
  });

  it("changing the goal opens a prefilled form that closes after a save", async () => {
    const h = mount(live(busySnapshot()));
    const toggle = screen.getByRole("button", { name: "Change the goal" });
    expect(toggle.getAttribute("aria-expanded")).toBe("false");
    fireEvent.click(toggle);
    expect((screen.getByLabelText("Target") as HTMLInputElement).value).toBe("1000");
    fireEvent.change(screen.getByLabelText("Target"), { target: { value: "2000" } });
    fireEvent.click(screen.getByRole("button", { name: "Replace the goal →" }));
    await h.answer({ ok: true });
    expect(h.said).toEqual([{ text: "Goal saved.", tone: "polite" }]);
    expect(screen.queryByLabelText("Target")).toBeNull();
    expect(toggle.getAttribute("aria-expanded")).toBe("false");
  });

  it("putting the goal aside says so and closes the form; a refusal keeps it open and silent", async () => {
    const h = mount(live(busySnapshot()));
    fireEvent.click(screen.getByRole("button", { name: "Change the goal" }));
    fireEvent.click(screen.getByRole("button", { name: "Put this goal aside" }));
    await h.answer({ ok: false, refusal: null });
    expect(h.said).toEqual([]);
    expect(screen.getByRole("alert").textContent).toBe("That goal doesn't look right.");
    fireEvent.click(screen.getByRole("button", { name: "Put this goal aside" }));
    await h.answer({ ok: true });
    expect(h.said).toEqual([{ text: "Goal put aside.", tone: "polite" }]);
    expect(screen.queryByRole("button", { name: "Put this goal aside" })).toBeNull();
  });
});

describe("jumping to the region", () => {
  it.each([
    ["below the fold", 100, 700, 250, 838],
    ["already near the top", 100, 105, 0, 0],
    ["above the container", 100, 40, 30, 0],
  ])("%s: container at %d, region at %d, scrolled %d → %d", (_case, containerTop, regionTop, scrollTop, expected) => {
    expect(regionScrollTop(containerTop, regionTop, scrollTop)).toBe(expected);
  });

  it("focuses the region without scrolling and scrolls its body container on each new token", () => {
    const body = document.createElement("div");
    body.style.overflowY = "auto";
    document.body.append(body);
    const scrollTo = vi.fn();
    body.scrollTo = scrollTo as unknown as typeof body.scrollTo;
    body.scrollTop = 50;
    body.getBoundingClientRect = () => ({ top: 80 }) as DOMRect;
    const view = live(busySnapshot());
    const said: ProgressSentence[] = [];
    const ops = { setGoal: vi.fn(), archiveGoal: vi.fn(), onSay: (s: ProgressSentence) => said.push(s) };
    const { rerender } = render(<ProgressRegion view={view} {...ops} focusToken={null} />, { container: body });
    const region = screen.getByRole("region", { name: "Writing progress" });
    region.getBoundingClientRect = () => ({ top: 400 }) as DOMRect;
    const focus = vi.spyOn(region, "focus");
    expect(scrollTo).not.toHaveBeenCalled();

    rerender(<ProgressRegion view={view} {...ops} focusToken={1} />);
    expect(focus).toHaveBeenCalledWith({ preventScroll: true });
    expect(document.activeElement).toBe(region);
    expect(scrollTo).toHaveBeenLastCalledWith({ top: 358 });

    rerender(<ProgressRegion view={view} {...ops} focusToken={2} />);
    expect(scrollTo).toHaveBeenCalledTimes(2);
    body.remove();
  });
});
