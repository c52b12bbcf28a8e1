import { describe, expect, it } from "vitest";

import { computeSheetLayout, sameSheetLayout, type LaneWidths } from "./sheetLayout";

const widths = (full: number, reduced = full - 10, minimal = 12): LaneWidths => ({ full, reduced, minimal });

describe("computeSheetLayout", () => {
  it.each([
    {
      name: "a lifted sheet widens by what the lane needs beyond its inset",
      input: { frame: 1100, column: 1052, baseSheet: 666, widths: widths(40) },
      want: { lifted: true, widenBy: 16, insetLeft: 64, insetRight: 54, laneEdge: 10, laneGap: 14, markOffset: 9, laneWidth: 40, form: "full" },
    },
    {
      name: "a lifted sheet widens only as far as the column has room",
      input: { frame: 800, column: 720, baseSheet: 666, widths: widths(60, 28) },
      want: { lifted: true, widenBy: 6, insetLeft: 54, laneWidth: 30, form: "reduced" },
    },
    {
      name: "a lifted sheet without lane widths keeps its standard inset",
      input: { column: 1052, baseSheet: 666, widths: null },
      want: { lifted: true, widenBy: 0, insetLeft: 48, laneWidth: 24, form: "minimal" },
    },
    {
      name: "a wide edge-to-edge sheet keeps its text at 562 px",
      input: { frame: 700, column: 700, baseSheet: 666, widths: widths(20) },
      want: { lifted: false, widenBy: 0, insetLeft: 48, insetRight: 90, laneEdge: 10, laneGap: 14, markOffset: 9, laneWidth: 24, form: "full" },
    },
    {
      name: "a narrow sheet tightens inset and lane",
      input: { frame: 600, column: 600, baseSheet: 666, widths: widths(30, 22, 20) },
      want: { lifted: false, insetLeft: 36, insetRight: 18, laneEdge: 4, laneGap: 8, markOffset: 5, laneWidth: 24, form: "reduced" },
    },
    {
      name: "a lane too narrow for count and letter shows counts only",
      input: { frame: 600, column: 600, baseSheet: 666, widths: widths(40, 30, 20) },
      want: { laneWidth: 24, form: "minimal" },
    },
    {
      name: "fractional widths are floored before use",
      input: { frame: 767.9, column: 700.6, baseSheet: 666, widths: null },
      want: { lifted: false, insetRight: 90 },
    },
  ])("$name", ({ input, want }) => {
    expect(computeSheetLayout(input)).toMatchObject(want);
  });
});

describe("sameSheetLayout", () => {
  it("tells layouts apart by any field", () => {
    const a = computeSheetLayout({ column: 1052, baseSheet: 666, widths: widths(40) });
    expect(sameSheetLayout(a, { ...a })).toBe(true);
    expect(sameSheetLayout(a, { ...a, form: "reduced" })).toBe(false);
    expect(sameSheetLayout(a, { ...a, markOffset: 5 })).toBe(false);
  });
});
