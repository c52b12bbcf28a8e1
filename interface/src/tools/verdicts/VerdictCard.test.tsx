// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { RunDetail, Verdict } from "../../contract";
import { poemAnalysis, poemCheck, poemRating, storyAnalysis, storyCheck, storyRating } from "./testing/verdictFixtures";
import { verdictAsText } from "./verdictAsText";
import { VerdictCard } from "./VerdictCard";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function show(result: Verdict | RunDetail, over: { cached?: boolean; stored?: boolean; knownVersion?: number | null } = {}) {
  const writeClipboard = vi.fn(async (_text: string) => undefined);
  const onDismiss = vi.fn();
  render(
    <VerdictCard
      verdict={{ result, cached: over.cached ?? false, stored: over.stored ?? false }}
      knownVersion={over.knownVersion ?? null}
      onDismiss={onDismiss}
      writeClipboard={writeClipboard}
    />,
  );
  return { card: document.querySelector(".verdict-card") as HTMLElement, writeClipboard, onDismiss };
}

const labels = (card: HTMLElement) =>
  [...card.querySelectorAll(".verdict-section__label, .verdict-group > .verdict-group__toggle .verdict-group__label")]
    .filter((label) => !label.closest(".verdict-group__body"))
    .map((label) => label.textContent);

const group = (card: HTMLElement, label: string) =>
  [...card.querySelectorAll(".verdict-group")].find(
    (g) => g.querySelector(":scope > .verdict-group__toggle .verdict-group__label, :scope > .verdict-group__toggle .verdict-group__question")?.textContent === label,
  ) as HTMLElement | undefined;

describe("VerdictCard head", () => {
  it("names the card by its action and version and tags replays", () => {
    const { card } = show(poemRating(), { cached: true });
    expect(card.getAttribute("aria-label")).toBe("Rate verdict, version 3");
    expect(card.querySelector(".verdict-card__eyebrow")?.textContent).toBe("Ratev3 · replay");
    cleanup();
    const fresh = show({ ...poemCheck(), versionNumber: null });
    expect(fresh.card.getAttribute("aria-label")).toBe("Check verdict");
    expect(fresh.card.querySelector(".verdict-card__replay")).toBeNull();
    cleanup();
    expect(show(storyAnalysis(), { stored: true }).card.querySelector(".verdict-card__replay")?.textContent).toBe(" · replay");
  });

  it.each([
    [4, true],
    [3, false],
    [null, false],
  ])("known version %s → earlier-version line %s", (knownVersion, earlier) => {
    const { card } = show(poemRating(), { knownVersion });
    expect(within(card).queryByText("About an earlier version of this draft.") !== null).toBe(earlier);
  });

  it("dismisses", () => {
    const { onDismiss } = show(poemRating());
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(onDismiss).toHaveBeenCalledOnce();
  });
});

describe("Copy", () => {
  it("writes the verdict's text and reads Copied for 2,000 ms, restarting with each copy", async () => {
    vi.useFakeTimers();
    const verdict = poemRating();
    const { writeClipboard } = show(verdict);
    const button = () => screen.getByRole("button", { name: /^Cop/ });
    await act(async () => fireEvent.click(button()));
    expect(writeClipboard).toHaveBeenCalledWith(verdictAsText(verdict));
    expect(button().textContent).toBe("Copied");
    await act(async () => vi.advanceTimersByTime(1_500));
    await act(async () => fireEvent.click(button()));
    await act(async () => vi.advanceTimersByTime(1_999));
    expect(button().textContent).toBe("Copied");
    await act(async () => vi.advanceTimersByTime(1));
    expect(button().textContent).toBe("Copy");
  });

  it("keeps reading Copy when the clipboard refuses", async () => {
    const writeClipboard = vi.fn(async () => {
      throw new Error("denied");
    });
    render(<VerdictCard verdict={{ result: poemRating(), cached: false, stored: false }} knownVersion={null} onDismiss={() => undefined} writeClipboard={writeClipboard} />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Copy" })));
    expect(screen.getByRole("button", { name: "Copy" })).toBeTruthy();
  });
});

describe("rating bodies", () => {
  it.each([
    ["a poem rating without fix-first", poemRating(), ["Overall score", "§01 · Sub-scores", "§02 · What's working", "§03 · Suggestions", "Closing"]],
    [
      "a poem rating with fix-first, basics and premise",
      poemRating({
        fixFirst: [{ note: "Tighten line two.", excerpt: null }],
        basics: ["Check the title."],
        premise: { advances: "no", note: "Not yet.", excerpt: null },
      } as never),
      ["Overall score", "§01 · Fix first", "§02 · Sub-scores", "§03 · All notes", "§04 · Basics first", "§05 · Its premise", "Closing"],
    ],
    [
      "a story rating read as a chapter with a question and aim",
      storyRating({ readAsChapter: true, acrossChapters: "Does it pay off?", aimRead: { aim: "x", unavailable: true } }),
      ["Overall score", "§01 · Fix first", "§02 · A question to weigh", "§03 · Sub-scores", "§04 · Against your aim", "§05 · What's working", "§06 · Suggestions", "Closing"],
    ],
    ["a plain story rating", storyRating(), ["Overall score", "§01 · Sub-scores", "§02 · What's working", "§03 · Suggestions", "Closing"]],
  ])("%s numbers its parts", (_name, verdict, expected) => {
    const { card } = show(verdict);
    expect(labels(card).filter((label) => label !== "Overall score")).toEqual(expected.filter((label) => label !== "Overall score"));
  });

  it("leads with the score and the verdict line, or Declined", () => {
    expect(show(poemRating()).card.querySelector(".verdict-lead")?.textContent).toBe(
      'Overall score7.5/10"A quiet poem that earns its stillness."',
    );
    cleanup();
    expect(show(poemRating({ overallScore: 0 })).card.querySelector(".verdict-lead__score")?.textContent).toBe("Declined");
  });

  it("draws score rows with their bars", () => {
    const { card } = show(poemRating());
    const rows = [...card.querySelectorAll(".score-row")];
    expect(rows.map((row) => row.textContent)).toEqual(["Imagery8 / 10", "Rhythm7 / 10", "Originality7.5 / 10", "Emotion8 / 10", "Craft7 / 10"]);
    expect((rows[2]!.querySelector(".score-row__fill") as HTMLElement).style.width).toBe("75%");
  });

  it("opens What's working and Suggestions at first, keeps All notes closed with its outcome", () => {
    const plain = show(poemRating()).card;
    expect(group(plain, "§02 · What's working")!.querySelector(".verdict-group__toggle")!.getAttribute("aria-expanded")).toBe("true");
    expect(group(plain, "§02 · What's working")!.textContent).toContain("1 item");
    cleanup();
    const withFix = show(poemRating({ fixFirst: [{ note: "Tighten line two.", excerpt: null }] })).card;
    const all = group(withFix, "§03 · All notes")!;
    const toggle = all.querySelector(".verdict-group__toggle")!;
    expect([toggle.getAttribute("aria-expanded"), all.querySelector(".verdict-group__side")?.textContent]).toEqual([
      "false",
      "1 working · 1 more suggestion",
    ]);
    fireEvent.click(toggle);
    expect(toggle.textContent?.startsWith("▾")).toBe(true);
    expect(all.textContent).toContain("“the heron keeps”");
    expect(all.textContent).toContain("Further suggestions");
  });

  it("story All notes counts further suggestions even when none remain", () => {
    const { card } = show(storyRating({ fixFirst: ["Cut the second flashback."] }));
    expect(group(card, "§03 · All notes")!.querySelector(".verdict-group__side")?.textContent).toBe("1 working · 0 more suggestions");
  });
});

describe("check and analysis bodies", () => {
  it("poem check: index line and one group per non-empty category", () => {
    const { card } = show(poemCheck({ formNotes: "A loose sonnet." }));
    expect(card.querySelector(".verdict-index")?.textContent).toBe(
      "Grammar issues 1 · Rhyme notes 1 · Weak lines 1 · What's working 0 · Spelling · No spelling issues flagged. · Meter notes · No regular meter pattern detected — or no meter issues to flag.",
    );
    expect(labels(card)).toEqual(["Grammar issues", "Rhyme notes", "Weak lines", "Form notes"]);
    const rhyme = group(card, "Rhyme notes")!;
    fireEvent.click(rhyme.querySelector("button")!);
    expect(rhyme.querySelector(".verdict-item")?.textContent).toBe("Lines 1 ↔ 3Slant River / shiver leans.");
    const weak = group(card, "Weak lines")!;
    fireEvent.click(weak.querySelector("button")!);
    expect(weak.querySelector(".verdict-item")?.textContent).toBe("Line 4It explains the image.Direction Let the heron act.");
  });

  it("story check: every category counted, groups for the non-empty ones", () => {
    const { card } = show(storyCheck());
    expect(card.querySelector(".verdict-index")?.textContent).toBe(
      "Grammar & spelling 1 · Weak sentences 1 · Show-don't-tell 0 · Pacing & flow 1 · POV & tense 0 · Dialogue 0 · What's working 1",
    );
    expect(labels(card)).toEqual(["Grammar & spelling", "Weak sentences", "Pacing & flow", "What's working"]);
    const weak = group(card, "Weak sentences")!;
    fireEvent.click(weak.querySelector("button")!);
    expect(weak.querySelector(".verdict-item")?.textContent).toBe("“It was very sad.”Try Show her hands.");
  });

  it("poem analysis: stanzas marked §01, FAQ questions as nested groups", () => {
    const { card } = show(poemAnalysis());
    expect(labels(card)).toEqual(["Themes", "Tone & mood", "Line by line", "Symbols & metaphors", "Historical context", "FAQ"]);
    const lines = group(card, "Line by line")!;
    expect(lines.querySelector(".verdict-group__side")?.textContent).toBe("2 stanzas");
    fireEvent.click(lines.querySelector("button")!);
    expect(lines.querySelector(".verdict-item")?.textContent).toBe("§01River, heron.Editor's note They mirror each other.");
    const faq = group(card, "FAQ")!;
    fireEvent.click(faq.querySelector("button")!);
    const question = group(faq, "Who speaks?")!;
    expect(question.className).toContain("verdict-group--question");
    fireEvent.click(question.querySelector("button")!);
    expect(question.textContent).toContain("The river.");
  });

  it("story analysis leaves out empty characters and devices", () => {
    const { card } = show(storyAnalysis({ characters: [], devices: [] }));
    expect(labels(card)).toEqual(["Themes", "Point of view & voice", "Tone & style", "Plot & structure", "FAQ"]);
    expect(group(card, "Plot & structure")!.querySelector(".verdict-group__side")?.textContent).toBe("1 section");
  });
});
