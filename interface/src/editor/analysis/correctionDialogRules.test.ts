import { describe, expect, it } from "vitest";

import type { ScannedWord } from "../../contract";
import { correctionRows, stepAllowed, type LocalCorrection } from "./correctionRows";
import { placeCorrectionDialog } from "./placeCorrectionDialog";

const word = (w: string, more: Partial<ScannedWord> = {}): ScannedWord => ({
  word: w,
  syllables: 1,
  stress: "1",
  unknown: false,
  overridden: false,
  ...more,
});

describe("correctionRows", () => {
  it("gives one row per distinct correctable word, in order", () => {
    const rows = correctionRows(
      [word("The"), word("fire", { syllables: 2, stress: "10" }), word("the"), word("—"), word("o'er"), word("Ünder"), word("12")],
      new Map(),
    );
    expect(rows.map((r) => [r.word, r.key])).toEqual([
      ["The", "the"],
      ["fire", "fire"],
      ["o'er", "o'er"],
      ["Ünder", "ünder"],
    ]);
  });

  it("tells corrected, unknown and known words apart, local corrections first", () => {
    const local = new Map<string, LocalCorrection>([["moon", { syllables: 2, overridden: true }]]);
    const rows = correctionRows(
      [word("Moon"), word("zyx", { unknown: true, syllables: 3 }), word("heron", { overridden: true, syllables: 2 }), word("tide", { stress: "1" })],
      local,
    );
    expect(rows).toEqual([
      { word: "Moon", key: "moon", syllables: 2, sub: "corrected", overridden: true },
      { word: "zyx", key: "zyx", syllables: 3, sub: "not in dictionary", overridden: false },
      { word: "heron", key: "heron", syllables: 2, sub: "corrected", overridden: true },
      { word: "tide", key: "tide", syllables: 1, sub: "1", overridden: false },
    ]);
  });

  it("allows steps only within 1 to 30", () => {
    expect([stepAllowed(1, -1), stepAllowed(2, -1), stepAllowed(30, 1), stepAllowed(29, 1)]).toEqual([false, true, false, true]);
  });
});

describe("placeCorrectionDialog", () => {
  const viewport = { width: 1100, height: 680 };

  it.each([
    {
      name: "above a low line, measured from the bottom",
      anchor: { lineTop: 500, lineBottom: 530, left: 200 },
      status: null,
      want: { bottom: 188, left: 200, maxHeight: 484 },
    },
    {
      name: "below a high line",
      anchor: { lineTop: 100, lineBottom: 130, left: 200 },
      status: null,
      want: { top: 138, left: 200, maxHeight: 534 },
    },
    {
      name: "below when 200 px of room is there, even with more above",
      anchor: { lineTop: 440, lineBottom: 464, left: 200 },
      status: null,
      want: { top: 472, left: 200, maxHeight: 200 },
    },
    {
      name: "kept above the status line",
      anchor: { lineTop: 100, lineBottom: 130, left: 200 },
      status: 644,
      want: { top: 138, left: 200, maxHeight: 494 },
    },
    {
      name: "never shorter than 96 px above the status line",
      anchor: { lineTop: 400, lineBottom: 430, left: 200 },
      status: 470,
      want: { top: 438, left: 200, maxHeight: 96 },
    },
    {
      name: "held inside the viewport at the right",
      anchor: { lineTop: 100, lineBottom: 130, left: 1000 },
      status: null,
      want: { top: 138, left: 792, maxHeight: 534 },
    },
    {
      name: "held inside the viewport at the left",
      anchor: { lineTop: 100, lineBottom: 130, left: -20 },
      status: null,
      want: { top: 138, left: 8, maxHeight: 534 },
    },
  ])("$name", ({ anchor, status, want }) => {
    expect(placeCorrectionDialog(anchor, viewport, status)).toEqual(want);
  });

  it("keeps at least 120 px in a cramped viewport", () => {
    expect(placeCorrectionDialog({ lineTop: 60, lineBottom: 90, left: 10 }, { width: 400, height: 150 })).toEqual({
      top: 98,
      left: 10,
      maxHeight: 120,
    });
  });
});
