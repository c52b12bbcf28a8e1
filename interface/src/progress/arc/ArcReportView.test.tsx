// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { FullArcReport } from "../../contract";
import { ArcReportView } from "./ArcReportView";
import { METHOD_LINE } from "./arcWords";
import { citation, fullReport, scored } from "./testing/arcRecords";

afterEach(cleanup);

const US = { locale: "en-US", timeZone: "UTC" } as const;
const show = (analysis: Partial<FullArcReport["analysis"]> = {}) =>
  render(<ArcReportView report={fullReport(3, analysis)} onBack={vi.fn()} format={US} />);
const text = (t: string | RegExp) => screen.queryByText(t) !== null;
const section = (heading: string) => screen.getByRole("heading", { level: 2, name: heading }).parentElement as HTMLElement;

describe("ArcReportView", () => {
  it("heads the page with provenance and headline, and ends with the footer line", () => {
    show();
    expect(text("Your writing arc · Mar 2, 2026")).toBe(true);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Your images are getting quieter.");
    expect(text(`Written by Claude from 9 results between Feb 1, 2026 and Mar 1, 2026. ${METHOD_LINE}`)).toBe(true);
  });

  it("says so when a section has nothing", () => {
    show();
    expect(text("Nothing in these results repeats yet.")).toBe(true);
    expect(text("No score has moved across these results.")).toBe(true);
    expect(text("Nothing has dropped out of the notes yet.")).toBe(true);
  });

  it("draws recurring notes with their evidence and citations", () => {
    show({
      recurring: [{ note: "Water returns.", evidence: ["the heron waits"], cited: [citation(), citation({ title: "", onFile: false })] }],
    });
    const recurring = section("What keeps coming back");
    expect(recurring.querySelector("blockquote")?.textContent).toBe("the heron waits");
    expect([...recurring.querySelectorAll("li")].map((li) => li.textContent)).toEqual([
      "Feb 3, 2026 · Heron · Poem rater",
      "Feb 3, 2026 · (untitled) · Poem rater · no longer on file",
    ]);
  });

  it("reads a movement as one sentence and hides its figures from assistive technology", () => {
    show({ moved: [{ dimension: "Imagery", from: scored(6, { date: "2026-01-02" }), to: scored(7.5), reading: "Sharper." }] });
    const moved = section("Where scores moved");
    expect(text("Imagery moved from 6 on Jan 2, 2026 to 7.5 on Feb 3, 2026, both from Poem rater.")).toBe(true);
    const figures = moved.querySelector(".arc-report__figures") as HTMLElement;
    expect(figures.getAttribute("aria-hidden")).toBe("true");
    expect(figures.textContent).toContain("From · Jan 2, 2026 · Heron · Poem rater");
    expect(figures.textContent).toContain("To · Feb 3, 2026 · Heron · Poem rater");
    expect(text("Sharper.")).toBe(true);
  });

  it.each([
    { name: "none backed", moved: false, leftOut: 2, line: "None of the report's movements could be backed by these results, so they're left out of this section." },
    { name: "some backed", moved: true, leftOut: 1, line: "Some of the report's movements couldn't be backed by these results, so they're left out of this section." },
  ])("tells of movements left out: $name", ({ moved, leftOut, line }) => {
    show({
      moved: moved ? [{ dimension: "Sound", from: scored(3), to: scored(4), reading: "Up." }] : [],
      movedLeftOut: leftOut,
    });
    expect(text(line)).toBe(true);
  });

  it("draws dropped notes with their last-seen citation", () => {
    show({ dropped: [{ note: "Rain no longer comes up.", lastSeen: citation({ date: "someday" }) }] });
    expect(section("No longer coming up").textContent).toContain("someday · Heron · Poem rater");
  });

  it("hides the conversations when they are only white space, and always shows what comes next", () => {
    show({ conversations: "  \n ", next: "Try a sonnet." });
    expect(screen.queryByRole("heading", { name: "In your conversations" })).toBeNull();
    expect(section("What the record suggests next").textContent).toContain("Try a sonnet.");
    cleanup();
    show({ conversations: "You asked about endings.\n\nThen about titles." });
    expect(section("In your conversations").querySelectorAll("p")).toHaveLength(2);
  });

  it("draws service text as text, never as markup", () => {
    show({ next: "<img src=x onerror=alert(1)>" });
    expect(document.querySelector("img")).toBeNull();
    expect(text("<img src=x onerror=alert(1)>")).toBe(true);
  });
});
