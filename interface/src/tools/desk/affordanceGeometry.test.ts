import { describe, expect, it } from "vitest";
import { affordanceLeft, affordancePlacement, marginFits, passageGeometry, type Box } from "./affordanceGeometry";

describe("affordance geometry", () => {
  it("keeps the control inside the sheet and clear of the gutter lane", () => {
    expect(affordanceLeft(100, 666, null, 0)).toBe(100);
    expect(affordanceLeft(600, 666, null, 0)).toBe(476); // 666 − 190 before the first measure
    expect(affordanceLeft(600, 666, 120, 0)).toBe(546);
    expect(affordanceLeft(10, 666, 120, 64)).toBe(64); // a start inside the lane
  });

  it("fits the margin from width + 36", () => {
    expect(marginFits(226, null)).toBe(true);
    expect(marginFits(225, null)).toBe(false);
    expect(marginFits(156, 120)).toBe(true);
    expect(marginFits(155, 120)).toBe(false);
  });

  const place = (over: Partial<Parameters<typeof affordancePlacement>[0]>) =>
    affordancePlacement({
      left: 100,
      selectionTop: 200,
      selectionBottom: 230,
      measuredWidth: null,
      measuredHeight: null,
      sheetHeight: 600,
      occupied: [],
      ...over,
    });
  const box = (left: number, top: number, right: number, bottom: number): Box => ({ left, top, right, bottom });

  it.each([
    ["room above", {}, "above"],
    ["too near the top", { selectionTop: 20 }, "below"],
    ["above blocked by a line", { occupied: [box(0, 180, 400, 199)] }, "below"],
    ["touching edges are allowed", { occupied: [box(0, 140, 400, 167), box(0, 194, 400, 200)] }, "above"],
    ["a box beside, not over", { occupied: [box(300, 160, 400, 199)] }, "above"],
    ["no room either side", { selectionTop: 20, selectionBottom: 580 }, "docked"],
    ["measured taller", { selectionTop: 50, measuredHeight: 60 }, "below"],
  ])("%s → %s", (_name, over, placement) => {
    expect(place(over)).toBe(placement);
  });

  it("measures the selection from the sheet's inner edges and prefers the margin", () => {
    const input = {
      start: { top: 320, left: 140 },
      end: { bottom: 380 },
      sheetInner: { top: 100, left: 40 },
      sheetWidth: 666,
      sheetHeight: 900,
      rightMargin: 226,
      laneRight: 0,
      measuredWidth: null,
      measuredHeight: null,
      occupied: [],
    };
    expect(passageGeometry(input)).toEqual({ top: 220, bottom: 280, left: 100, placement: "margin" });
    expect(passageGeometry({ ...input, rightMargin: 100 }).placement).toBe("above");
  });
});
