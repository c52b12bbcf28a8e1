import { describe, expect, it } from "vitest";
import { hiddenAt, INITIAL_LAYOUT, layoutPass, resetLayout, type LineLayout, type LineMeasure, type ShedLevel } from "./shedLevels";

describe("hiddenAt", () => {
  it.each([
    [0, []],
    [1, ["form"]],
    [2, ["form", "syllables", "length"]],
    [3, ["form", "syllables", "length", "words"]],
    [4, ["form", "syllables", "length", "words", "save"]],
  ] as const)("level %i hides %j", (level, hidden) => {
    expect([...hiddenAt(level as ShedLevel)].sort()).toEqual([...hidden].sort());
  });
});

describe("layoutPass", () => {
  const at = (over: Partial<LineLayout> = {}): LineLayout => ({ ...INITIAL_LAYOUT, ...over });
  const fits: LineMeasure = { overflowPx: 0, contentWidth: 900, warning: false, hasDock: false };
  const measure = (over: Partial<LineMeasure>): LineMeasure => ({ ...fits, ...over });

  it.each([
    { name: "a line that fits is settled", layout: at(), m: fits, next: null },
    { name: "a pixel of rounding is not overflow", layout: at(), m: measure({ overflowPx: 1 }), next: null },
    { name: "overflow sheds one level", layout: at(), m: measure({ overflowPx: 2 }), next: at({ level: 1 }) },
    { name: "and one more", layout: at({ level: 3 }), m: measure({ overflowPx: 40 }), next: at({ level: 4 }) },
    { name: "the last level without a warning stays cut", layout: at({ level: 4 }), m: measure({ overflowPx: 40 }), next: null },
    {
      name: "the last level with a warning takes two rows",
      layout: at({ level: 4 }),
      m: measure({ overflowPx: 40, warning: true }),
      next: at({ level: 4, twoLine: true }),
    },
    { name: "two rows are settled", layout: at({ level: 4, twoLine: true }), m: measure({ overflowPx: 40, warning: true }), next: null },
    {
      name: "a dock on a narrow line moves down and the line starts over",
      layout: at({ level: 2 }),
      m: measure({ contentWidth: 479, hasDock: true }),
      next: at({ dockInChipRow: true }),
      moved: true,
    },
    { name: "a dock on a line of 480 px stays", layout: at(), m: measure({ contentWidth: 480, hasDock: true }), next: null },
    {
      name: "a dock that still does not fit at the last level moves down",
      layout: at({ level: 4 }),
      m: measure({ overflowPx: 10, hasDock: true }),
      next: at({ dockInChipRow: true }),
      moved: true,
    },
    {
      name: "with a warning the dock stays and the line takes two rows",
      layout: at({ level: 4 }),
      m: measure({ overflowPx: 10, hasDock: true, warning: true }),
      next: at({ level: 4, twoLine: true }),
    },
    {
      name: "a dock already moved down does not move again",
      layout: at({ dockInChipRow: true }),
      m: measure({ contentWidth: 300, hasDock: true, overflowPx: 5 }),
      next: at({ dockInChipRow: true, level: 1 }),
    },
  ])("$name", ({ layout, m, next, moved }) => {
    const step = layoutPass(layout, m);
    expect(step?.layout ?? null).toEqual(next);
    if (step !== null) expect(step.dockMoved).toBe(moved ?? false);
  });

  it("settles a very narrow line within one pass per level", () => {
    let layout = INITIAL_LAYOUT;
    let passes = 0;
    for (let step = layoutPass(layout, measure({ overflowPx: 500, warning: true })); step !== null; passes++) {
      layout = step.layout;
      step = layoutPass(layout, measure({ overflowPx: 500, warning: true }));
    }
    expect(layout).toEqual(at({ level: 4, twoLine: true }));
    expect(passes).toBe(5);
  });
});

describe("resetLayout", () => {
  const shed: LineLayout = { level: 4, dockInChipRow: true, twoLine: true };

  it.each([
    ["width", INITIAL_LAYOUT],
    ["fonts", INITIAL_LAYOUT],
    ["dock", INITIAL_LAYOUT],
    ["warning-gone", { level: 0, dockInChipRow: true, twoLine: false }],
  ] as const)("%s", (reset, next) => {
    expect(resetLayout(shed, reset)).toEqual(next);
  });
});
