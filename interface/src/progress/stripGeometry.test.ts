import { describe, expect, it } from "vitest";
import { stripDescription, stripDrawing, stripTotal } from "./stripGeometry";
import { week } from "./testing/snapshots";

describe("stripDrawing", () => {
  it("eight weeks: 37.5 slots, bars 45% wide, centred, scaled to the largest over 44", () => {
    const drawing = stripDrawing([0, 100, 200, 50, 0, 0, 1, 400]);
    expect(drawing.rules).toEqual(["12.0", "24.0", "36.0"]);
    expect(drawing.baseline).toBe("48.0");
    expect(drawing.right).toBe("300.0");
    expect(drawing.bars.map((b) => [b.x, b.width])).toEqual([
      ["10.3", "16.9"],
      ["47.8", "16.9"],
      ["85.3", "16.9"],
      ["122.8", "16.9"],
      ["160.3", "16.9"],
      ["197.8", "16.9"],
      ["235.3", "16.9"],
      ["272.8", "16.9"],
    ]);
    expect(drawing.bars.map((b) => [b.y, b.height])).toEqual([
      ["48.0", "0.0"],
      ["37.0", "11.0"],
      ["26.0", "22.0"],
      ["42.5", "5.5"],
      ["48.0", "0.0"],
      ["48.0", "0.0"],
      // A count far below the largest still shows as a 1-high bar.
      ["47.0", "1.0"],
      ["4.0", "44.0"],
    ]);
    expect(drawing.bars.map((b) => b.latest)).toEqual([false, false, false, false, false, false, false, true]);
  });

  it("one week fills its slot's centre; a tiny count still reaches the full height as the largest", () => {
    const [bar] = stripDrawing([1]).bars;
    expect(bar).toEqual({ x: "82.5", y: "4.0", width: "135.0", height: "44.0", latest: true });
  });

  it("keeps bars at least 2 wide however many weeks there are", () => {
    const drawing = stripDrawing(Array.from({ length: 200 }, () => 1));
    expect(drawing.bars[0]?.width).toBe("2.0");
  });
});

describe("strip totals and description", () => {
  const weeks = [week("2026-02-23", { words: 1_200, lines: 0 }), week("2026-03-02", { words: 300, lines: 0 })];

  it("adds up the unit only: words in a goal of lines draw nothing", () => {
    expect(stripTotal(weeks, "words")).toBe(1_500);
    expect(stripTotal(weeks, "lines")).toBe(0);
    expect(stripTotal([], "words")).toBe(0);
  });

  it("reads each week with its short date and count", () => {
    expect(stripDescription(weeks, "words")).toBe("words by week: week of Feb 23, 1,200; week of Mar 2, 300.");
    expect(stripDescription([week("2026-03-02", { drafts: 2 })], "drafts")).toBe("new pieces by week: week of Mar 2, 2.");
  });
});
