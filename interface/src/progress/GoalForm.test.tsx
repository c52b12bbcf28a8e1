// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { recordScrollsIntoView } from "../testing/scrollsIntoView";
import type { GoalInput } from "../contract";
import { GoalForm } from "./GoalForm";
import type { GoalChangeResult } from "./progressState";
import { goal, TODAY } from "./testing/snapshots";

afterEach(cleanup);

/// A goal operation whose answer the test gives.
function deferredOperation<A extends unknown[]>() {
  const calls: A[] = [];
  let answer: (result: GoalChangeResult) => void = () => undefined;
  const operation = vi.fn((...args: A) => {
    calls.push(args);
    return new Promise<GoalChangeResult>((resolve) => (answer = resolve));
  });
  return {
    operation,
    calls,
    async answer(result: GoalChangeResult) {
      await act(async () => answer(result));
    },
  };
}

function mount(props: { goal?: ReturnType<typeof goal> | null; inertReason?: string | null; withArchive?: boolean } = {}) {
  const submit = deferredOperation<[GoalInput]>();
  const archive = deferredOperation<[]>();
  render(
    <GoalForm
      goal={props.goal ?? null}
      today={TODAY}
      submitLabel="Set the goal →"
      inertReason={props.inertReason ?? null}
      onSubmit={submit.operation}
      {...(props.withArchive ? { onArchive: archive.operation } : {})}
    />,
  );
  return { submit, archive };
}

const target = () => screen.getByLabelText("Target") as HTMLInputElement;
const finishBy = () => screen.getByLabelText("Finish by") as HTMLInputElement;
const day = (name: string) => screen.getByRole("button", { name });
const submitButton = () => screen.getByRole("button", { name: /Set the goal|Setting the goal/ });
const alertText = () => screen.queryByRole("alert")?.textContent ?? null;

describe("GoalForm", () => {
  it("offers the units with their hints, the shapes and seven day buttons", () => {
    mount();
    expect(screen.getByRole("radio", { name: "Words · prose and poetry alike" })).toHaveProperty("checked", true);
    expect(screen.getByRole("radio", { name: "New pieces · one per piece started" })).toBeTruthy();
    expect(screen.getByRole("radio", { name: "By a date" })).toHaveProperty("checked", true);
    expect(screen.getAllByRole("button", { pressed: false }).map((b) => b.textContent)).toEqual(["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]);
    expect(target().value).toBe("500");
    expect(finishBy().getAttribute("placeholder")).toBe("YYYY-MM-DD");
  });

  it("sends a deadline goal, shows the busy label, and clears it when the answer comes", async () => {
    const { submit } = mount();
    fireEvent.click(screen.getByRole("radio", { name: "Lines · for poets" }));
    fireEvent.change(target(), { target: { value: "1200" } });
    fireEvent.change(finishBy(), { target: { value: "2026-04-30" } });
    fireEvent.click(day("Sunday"));
    fireEvent.click(day("Saturday"));
    fireEvent.click(submitButton());
    expect(submit.calls).toEqual([[{ unit: "lines", cadence: "deadline", target: 1_200, daysOff: [0, 6], endDate: "2026-04-30" }]]);
    expect(submitButton().textContent).toBe("Setting the goal…");
    // Inert while the request runs: a second press sends nothing.
    fireEvent.click(submitButton());
    fireEvent.click(day("Monday"));
    expect(submit.calls).toHaveLength(1);
    expect(day("Monday").getAttribute("aria-pressed")).toBe("false");
    await submit.answer({ ok: true });
    expect(submitButton().textContent).toBe("Set the goal →");
    expect(submitButton().getAttribute("aria-disabled")).toBeNull();
  });

  it("a weekly goal sends no end date, even one entered before switching shape", () => {
    const { submit } = mount();
    fireEvent.change(finishBy(), { target: { value: "2026-04-30" } });
    fireEvent.click(screen.getByRole("radio", { name: "Every week" }));
    expect(screen.getByText('A deadline needs "By a date".')).toBeTruthy();
    expect(finishBy().getAttribute("aria-disabled")).toBe("true");
    fireEvent.click(submitButton());
    expect(submit.calls).toEqual([[{ unit: "words", cadence: "weekly", target: 500, daysOff: [] }]]);
  });

  it.each([
    ["0", "2026-04-30", "Set a target between 1 and 10,000,000."],
    ["1.5", "2026-04-30", "Set a target between 1 and 10,000,000."],
    ["10000001", "2026-04-30", "Set a target between 1 and 10,000,000."],
    ["500", "", "A deadline goal needs an end date."],
    ["500", "2026-03-03", "That end date has already passed."],
    ["500", "2026-02-30", "Type the end date as year, month and day, like 2027-03-14."],
    ["500", "April 30", "Type the end date as year, month and day, like 2027-03-14."],
  ])("a target of %j ending %j shows %j and sends nothing", (targetText, date, sentence) => {
    const { submit } = mount();
    fireEvent.change(target(), { target: { value: targetText } });
    fireEvent.change(finishBy(), { target: { value: date } });
    fireEvent.click(submitButton());
    expect(alertText()).toBe(sentence);
    expect(submit.calls).toEqual([]);
  });

  it.each([
    ["with hyphens", "2026-04-30", "2026-04-30"],
    ["as digits alone", "20260430", "2026-04-30"],
    ["with slashes and single digits", "2026/4/3", "2026-04-03"],
    ["with spaces around it", " 2026-04-30 ", "2026-04-30"],
  ])("takes a date typed %s", (_, typed, sent) => {
    const { submit } = mount();
    fireEvent.change(finishBy(), { target: { value: typed } });
    expect(finishBy().value).toBe(typed);
    fireEvent.click(submitButton());
    expect(submit.calls).toEqual([[{ unit: "words", cadence: "deadline", target: 500, daysOff: [], endDate: sent }]]);
  });

  it("brings every refusal into view, the same one again too", () => {
    const scrolled = recordScrollsIntoView();
    mount();
    fireEvent.click(submitButton());
    fireEvent.click(submitButton());
    expect(scrolled).toEqual(["A deadline goal needs an end date.", "A deadline goal needs an end date."]);
  });

  it("a seventh day off is refused locally; any toggle clears the refusal", () => {
    mount();
    for (const name of ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday"]) fireEvent.click(day(name));
    fireEvent.click(day("Saturday"));
    expect(alertText()).toBe("Leave at least one writing day in the week.");
    expect(day("Saturday").getAttribute("aria-pressed")).toBe("false");
    fireEvent.click(day("Monday"));
    expect(alertText()).toBeNull();
    expect(day("Monday").getAttribute("aria-pressed")).toBe("false");
  });

  it.each([
    [{ ok: false, refusal: "project_goal" } as const, "Goals cover the whole desk, not a single book."],
    [{ ok: false, refusal: null } as const, "That goal doesn't look right."],
  ])("a refused change shows its sentence and keeps the writer's values", async (result, sentence) => {
    const { submit } = mount();
    fireEvent.change(target(), { target: { value: "750" } });
    fireEvent.change(finishBy(), { target: { value: "2026-04-30" } });
    fireEvent.click(submitButton());
    await submit.answer(result);
    expect(alertText()).toBe(sentence);
    expect(target().value).toBe("750");
    expect(submitButton().textContent).toBe("Set the goal →");
  });

  it("a thrown operation reads as an unclear refusal and frees the form", async () => {
    render(<GoalForm goal={null} today={TODAY} submitLabel="Set the goal →" inertReason={null} onSubmit={() => Promise.reject(new Error("boom"))} />);
    fireEvent.change(finishBy(), { target: { value: "2026-04-30" } });
    await act(async () => fireEvent.click(submitButton()));
    expect(alertText()).toBe("That goal doesn't look right.");
    expect(submitButton().getAttribute("aria-disabled")).toBeNull();
  });

  it("an existing goal prefills the form and can be put aside, with the same refusal handling", async () => {
    const { archive } = mount({ goal: goal({ unit: "stanzas", cadence: "weekly", target: 9, endDate: null, daysOff: [3] }), withArchive: true });
    expect(screen.getByRole("radio", { name: "Stanzas · for poets" })).toHaveProperty("checked", true);
    expect(screen.getByRole("radio", { name: "Every week" })).toHaveProperty("checked", true);
    expect(target().value).toBe("9");
    expect(day("Wednesday").getAttribute("aria-pressed")).toBe("true");
    const aside = screen.getByRole("button", { name: "Put this goal aside" });
    fireEvent.click(aside);
    expect(archive.calls).toEqual([[]]);
    expect(aside.getAttribute("aria-disabled")).toBe("true");
    await archive.answer({ ok: false, refusal: null });
    expect(alertText()).toBe("That goal doesn't look right.");
    expect(aside.getAttribute("aria-disabled")).toBeNull();
  });

  it("a new goal offers no way to put one aside", () => {
    mount();
    expect(screen.queryByRole("button", { name: "Put this goal aside" })).toBeNull();
  });

  it("with an inert reason, shows it, keeps controls focusable and ignores input", () => {
    const { submit } = mount({ inertReason: "Needs a connection" });
    expect(screen.getByText("Needs a connection")).toBeTruthy();
    fireEvent.change(target(), { target: { value: "42" } });
    fireEvent.click(screen.getByRole("radio", { name: "Every week" }));
    fireEvent.click(day("Friday"));
    fireEvent.click(submitButton());
    expect(target().value).toBe("500");
    expect(screen.getByRole("radio", { name: "By a date" })).toHaveProperty("checked", true);
    expect(day("Friday").getAttribute("aria-pressed")).toBe("false");
    expect(submit.calls).toEqual([]);
    const button = submitButton();
    expect(button.getAttribute("aria-disabled")).toBe("true");
    expect(button.hasAttribute("disabled")).toBe(false);
    button.focus();
    expect(document.activeElement).toBe(button);
  });
});
