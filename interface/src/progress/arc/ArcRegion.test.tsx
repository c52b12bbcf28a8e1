// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ArcRegion, type ArcRegionProps } from "./ArcRegion";
import type { ArcView } from "./arcState";
import { METHOD_LINE } from "./arcWords";
import { eligibility, reportRow } from "./testing/arcRecords";

afterEach(cleanup);

const US = { locale: "en-US", timeZone: "UTC" } as const;

function show(over: Partial<ArcRegionProps> = {}) {
  const props: ArcRegionProps = {
    view: { kind: "eligible", eligibility: eligibility() },
    reports: [],
    pending: false,
    refusal: null,
    inertReason: null,
    onAsk: vi.fn(),
    onOpenReport: vi.fn(),
    focusToken: null,
    format: US,
    ...over,
  };
  const view = render(<ArcRegion {...props} />);
  return { props, rerender: (next: Partial<ArcRegionProps>) => view.rerender(<ArcRegion {...props} {...next} />) };
}

const askButton = () => screen.queryByRole("button", { name: /Write my arc|Writing your arc/ });
const text = (t: string | RegExp) => screen.queryByText(t) !== null;

describe("ArcRegion panels", () => {
  it.each<[string, ArcView, { heading: string | null; line: string | RegExp | null; button: boolean; method: boolean; list: boolean }]>([
    ["soon", { kind: "soon" }, { heading: null, line: "Soon", button: false, method: false, list: false }],
    ["unread", { kind: "unread" }, { heading: null, line: null, button: false, method: true, list: false }],
    [
      "noOverview",
      { kind: "noOverview", reason: "Needs a connection" },
      { heading: "Couldn't count just now", line: "Needs a connection", button: false, method: true, list: true },
    ],
    [
      "notEnough",
      { kind: "notEnough", eligibility: eligibility({ eligible: false, pieces: 2, scoredPieces: 1 }) },
      { heading: "Not enough on record yet", line: /You have 1 scored and 2 in total so far\.$/, button: false, method: true, list: true },
    ],
    [
      "eligible",
      { kind: "eligible", eligibility: eligibility() },
      { heading: "Enough on record", line: "That is 9 results from pieces you ran between Feb 1, 2026 and Mar 1, 2026.", button: true, method: true, list: true },
    ],
    [
      "eligible without a span",
      { kind: "eligible", eligibility: eligibility({ spanEnd: null }) },
      { heading: "Enough on record", line: "Ask anyway, or reload in a few minutes.", button: true, method: true, list: true },
    ],
    [
      "countsUnavailable",
      { kind: "countsUnavailable" },
      { heading: "Couldn't count just now", line: "Ask anyway, or reload in a few minutes.", button: true, method: true, list: true },
    ],
  ])("%s", (_name, view, expected) => {
    show({ view });
    expect(screen.getByRole("heading", { level: 2, name: "Your writing arc" })).toBeTruthy();
    if (expected.heading) expect(screen.getByRole("heading", { level: 3, name: expected.heading })).toBeTruthy();
    if (expected.line) expect(text(expected.line)).toBe(true);
    expect(askButton() !== null).toBe(expected.button);
    expect(text(METHOD_LINE)).toBe(expected.method);
    expect(screen.queryByRole("heading", { name: "Your reports" }) !== null).toBe(expected.list);
  });
});

describe("ArcRegion ask button", () => {
  it("runs the shell's ask", () => {
    const { props } = show();
    fireEvent.click(askButton() as HTMLElement);
    expect(props.onAsk).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["while a request runs", { pending: true }, "Writing your arc…", null],
    ["while offline", { inertReason: "Needs a connection" }, "Write my arc", "Needs a connection"],
  ])("is inert %s", (_name, over, label, reason) => {
    const { props } = show(over);
    const button = askButton() as HTMLButtonElement;
    expect(button.textContent?.trim()).toBe(label);
    expect(button.getAttribute("aria-disabled")).toBe("true");
    expect(button.disabled).toBe(false);
    fireEvent.click(button);
    expect(props.onAsk).not.toHaveBeenCalled();
    if (reason) expect(text(reason)).toBe(true);
  });
});

describe("ArcRegion refusal", () => {
  it("shows a refusal as an alert and moves focus to each new one", () => {
    const { rerender } = show();
    expect(screen.queryByRole("alert")).toBeNull();
    rerender({ refusal: "Give it a minute." });
    expect(screen.getByRole("alert").textContent).toBe("Give it a minute.");
    expect(document.activeElement).toBe(screen.getByRole("alert"));
    (askButton() as HTMLElement).focus();
    rerender({ refusal: null });
    rerender({ refusal: "Give it a minute." });
    expect(document.activeElement).toBe(screen.getByRole("alert"));
  });

  it("shows nothing for the empty refusal", () => {
    show({ refusal: "" });
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("ArcRegion report list", () => {
  const six = [1, 2, 3, 4, 5, 6].map((id) => reportRow(id, { resultsCount: id === 1 ? 1 : 9 }));
  const rows = () => screen.queryAllByRole("button", { name: /Written from/ });

  it("shows five of six until Show all 6 is pressed, then all six for good", () => {
    show({ reports: six });
    expect(rows()).toHaveLength(5);
    fireEvent.click(screen.getByRole("button", { name: "Show all 6" }));
    expect(rows()).toHaveLength(6);
    expect(screen.queryByRole("button", { name: /Show all/ })).toBeNull();
  });

  it("names a row by its date and results, and opens it", () => {
    const { props } = show({ reports: six.slice(0, 2) });
    expect(rows().map((row) => row.getAttribute("aria-label"))).toEqual([
      "Mar 2, 2026 · Written from 1 result",
      "Mar 2, 2026 · Written from 9 results",
    ]);
    expect(screen.queryByRole("button", { name: /Show all/ })).toBeNull();
    fireEvent.click(rows()[1] as HTMLElement);
    expect(props.onOpenReport).toHaveBeenCalledWith(2);
  });

  it("says when there are no reports yet", () => {
    show();
    const list = screen.getByRole("heading", { name: "Your reports" }).parentElement as HTMLElement;
    expect(within(list).getByText("You haven't asked for an arc yet.")).toBeTruthy();
  });
});

describe("ArcRegion focus", () => {
  it("takes focus for each new region-focus token", () => {
    const { rerender } = show();
    const region = screen.getByRole("region", { name: "Your writing arc" });
    expect(document.activeElement).not.toBe(region);
    rerender({ focusToken: 1 });
    expect(document.activeElement).toBe(region);
    (askButton() as HTMLElement).focus();
    rerender({ focusToken: 2 });
    expect(document.activeElement).toBe(region);
  });
});
