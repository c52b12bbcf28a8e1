// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { TextReportResult, type TextReportKey } from "../../contract";
import { textReportSamples } from "../../contract/samples";
import { TextReportCard } from "./TextReportCard";

afterEach(cleanup);

const result = (value: unknown) => TextReportResult.parse(value);

function show(reportKey: TextReportKey, value: unknown, cached = false) {
  const onDismiss = vi.fn();
  render(<TextReportCard run={{ reportKey, cached, result: result(value) }} onDismiss={onDismiss} />);
  const card = document.querySelector(".report-card") as HTMLElement;
  return { card, body: card.querySelector(".report-body") as HTMLElement, onDismiss };
}

const rows = (body: HTMLElement, selector = ".report-row") => [...body.querySelectorAll(selector)].map((row) => row.textContent);

describe("TextReportCard", () => {
  it("names the report, tags a replay and dismisses", () => {
    const { card, onDismiss } = show("cliched-rhymes", textReportSamples["cliched-rhymes"], true);
    expect(card.getAttribute("aria-label")).toBe("Clichéd rhymes report");
    expect(card.querySelector(".report-card__title")?.textContent).toBe("Clichéd rhymes · replay");
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(onDismiss).toHaveBeenCalledOnce();
  });

  it("shows the note of a report that could not be made", () => {
    expect(show("rhythm", textReportSamples.unmade).body.textContent).toBe("There is nothing to measure yet.");
  });
});

describe("report bodies", () => {
  it.each([
    [
      "echoes with one item",
      "echoes",
      { ...textReportSamples.echoes, wordCount: 1234 },
      ["1 echo · 1,234 words"],
      ["keeps ×2 lines 1, 2"],
    ],
    [
      "echoes with two items",
      "echoes",
      {
        ...textReportSamples.echoes,
        unit: "sentence",
        items: [
          { term: "keeps", type: "word", count: 2, units: [0, 3] },
          { term: "the weir", type: "bigram", count: 3, units: [1, 2, 4] },
        ],
      },
      ["2 echoes · 10 words"],
      ["keeps ×2 sentences 1, 4", "the weir ×3 sentences 2, 3, 5"],
    ],
    ["echoes with none", "echoes", { ...textReportSamples.echoes, items: [] }, [], []],
    ["rhythm", "rhythm", { ...textReportSamples.rhythm, lengths: [4, 8, 6], mean: 6.0 }, ["even keel · 3 lines · avg 6 words"], []],
    ["rhythm mean with decimals", "rhythm", { ...textReportSamples.rhythm, lengths: [5, 6], mean: 5.5 }, ["even keel · 2 lines · avg 5.5 words"], []],
    ["pacing", "pacing", textReportSamples.pacing, ["1 stanzas · darker = heavier"], []],
    [
      "dialogue tags",
      "dialogue-tags",
      { ...textReportSamples["dialogue-tags"], densityPer1000Words: 12.504 },
      ["3 said/asked · 1 alternatives · 0 with -ly · 12.5 per 1,000 words"],
      [],
    ],
    [
      "meter wobble",
      "meter-wobble",
      { ...textReportSamples["meter-wobble"], wobbles: [{ index: 1, syllables: 6, text: "the heron keeps its own.", hint: "one extra" }] },
      ["iambic trimeter · 1 of 2 lines hold it"],
      ["2the heron keeps its own.6 syll · one extra"],
    ],
    ["meter wobble holding", "meter-wobble", { ...textReportSamples["meter-wobble"], wobbles: [] }, ["iambic trimeter · 1 of 2 lines hold it"], []],
    [
      "clichéd rhymes",
      "cliched-rhymes",
      textReportSamples["cliched-rhymes"],
      [],
      ["cliche heart / apart Well worn."],
    ],
    [
      "abstract vs concrete",
      "abstract-concrete",
      {
        ...textReportSamples["abstract-concrete"],
        analysis: { lines: [{ index: 0, lean: "concrete" }, { index: 1, lean: "abstract", note: "Names a feeling." }], ratio: "1:1", summary: "Balanced." },
      },
      ["1:1 · dark = concrete, warm = abstract"],
      ["2Names a feeling."],
    ],
    ["benchmark", "benchmark", textReportSamples.benchmark, ["against 200 public-domain free-verse drafts"], ["→ lines — Very brief."]],
  ] as const)("%s", (_name, key, value, lines, expectedRows) => {
    const { body } = show(key, value);
    expect(rows(body, ".report-body__line")).toEqual(lines);
    expect(rows(body)).toEqual(expectedRows);
  });

  it.each([
    ["echoes", { ...textReportSamples.echoes, items: [] }, "No repeated content words — every echo here is deliberate or absent."],
    ["pacing", { ...textReportSamples.pacing, units: [] }, "Nothing to weigh yet."],
    ["dialogue-tags", { ...textReportSamples["dialogue-tags"], instances: [] }, "No dialogue tags found."],
    ["meter-wobble", { ...textReportSamples["meter-wobble"], dominant: null, note: null }, "No settled meter — that may be the point."],
    ["meter-wobble", { ...textReportSamples["meter-wobble"], dominant: null, note: "Mixed feet." }, "Mixed feet."],
    ["meter-wobble", { ...textReportSamples["meter-wobble"], wobbles: [] }, "Every judged line holds the meter."],
  ] as const)("%s says so when there is nothing to show", (key, value, sentence) => {
    expect(show(key, value).body.querySelector(".report-body__empty")?.textContent).toBe(sentence);
  });

  it("draws the rhythm chart to scale with its hidden reading", () => {
    const { body } = show("rhythm", { ...textReportSamples.rhythm, lengths: [21, 0, 42] });
    const svg = body.querySelector("svg")!;
    expect([svg.getAttribute("width"), svg.getAttribute("height")]).toEqual(["24", "44"]);
    const bars = [...svg.querySelectorAll("rect")].map((bar) => [bar.getAttribute("x"), bar.getAttribute("y"), bar.getAttribute("height")]);
    expect(bars).toEqual([
      ["0", "23", "21"],
      ["9", "42", "2"],
      ["18", "2", "42"],
    ]);
    expect(svg.querySelector("title")?.textContent).toBe("Words per line");
    expect(body.querySelector(".visually-hidden")?.textContent).toBe("Words per line: 21, 0, 42.");
  });

  it("shades pacing cells by weight", () => {
    const { body } = show("pacing", {
      ...textReportSamples.pacing,
      units: [
        { index: 0, wordCount: 10, dialogueRatio: 0, weight: 0 },
        { index: 1, wordCount: 40, dialogueRatio: 0, weight: 1 },
      ],
    });
    const opacities = [...body.querySelectorAll<HTMLElement>(".report-strip__cell")].map((cell) => Number(cell.style.opacity));
    expect(opacities[0]).toBeCloseTo(0.12);
    expect(opacities[1]).toBeCloseTo(0.9);
    expect(body.querySelector(".visually-hidden")?.textContent).toBe("Words per stanza: 10, 40.");
  });

  it("tabulates dialogue tags with the adverb and the alternative mark", () => {
    const { body } = show("dialogue-tags", {
      ...textReportSamples["dialogue-tags"],
      instances: [{ line: 4, term: "hissed", type: "alternative", adverb: "angrily", context: "she hissed angrily" }],
    });
    const cells = [...body.querySelectorAll("tbody td")].map((cell) => cell.textContent);
    expect(cells).toEqual(["5", "hissed angrily alt", "she hissed angrily"]);
    expect(body.querySelector(".report-table__adverb")).not.toBeNull();
  });

  it("shows the benchmark table with the middle half muted", () => {
    const { body } = show("benchmark", {
      ...textReportSamples.benchmark,
      comparison: {
        ...textReportSamples.benchmark.comparison,
        rows: [{ ...textReportSamples.benchmark.comparison.rows[0], draft: 17.5, position: "within the middle half" }],
      },
      narration: { reading: "First.\n\nSecond.", standouts: [] },
    });
    const cells = [...body.querySelectorAll("tbody td")];
    expect(cells.map((cell) => cell.textContent)).toEqual(["Lines", "17.5", "12 – 26 (median 18)", "within the middle half"]);
    expect(cells[3]!.className).toBe("report-table__muted");
    expect(rows(body, ".report-body__summary")).toEqual(["First.", "Second."]);
  });
});
