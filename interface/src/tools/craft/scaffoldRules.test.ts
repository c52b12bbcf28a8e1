import { describe, expect, it } from "vitest";

import type { Scaffold } from "../../contract";
import {
  checklistHidden,
  checkMark,
  NO_RADIF_REASON,
  refrainActions,
  refrainEnding,
  scaffoldConditionLine,
  scaffoldFlags,
  scaffoldLegend,
  writtenLines,
  type ScaffoldConditionInput,
} from "./scaffoldRules";

const villanelle: Scaffold = {
  slug: "villanelle",
  name: "Villanelle",
  blurb: "Nineteen lines, two refrains.",
  lineTemplate: [],
  refrains: [
    { sourceLine: 1, repeatAt: [6, 12, 18] },
    { sourceLine: 3, repeatAt: [9, 15, 19] },
  ],
  rotation: null,
};
const ghazal: Scaffold = { ...villanelle, slug: "ghazal", name: "Ghazal", refrains: [{ sourceLine: 1, repeatAt: [2] }] };
const haiku: Scaffold = { ...villanelle, slug: "haiku", name: "Haiku", refrains: null };

describe("refrainEnding (the radif)", () => {
  it.each<[string, string[], string | null]>([
    ["drops punctuation and matches whatever the case", ["We walked down by the river, my friend", "She sang of the River, my friend"], "the river my friend"],
    ["keeps a typographic apostrophe as written", ["all night I don\u2019t sleep", "my love, you don\u2019t sleep"], "don\u2019t sleep"],
    ["matches a typographic apostrophe against a straight one", ["all night I don\u2019t sleep", "my love, you don't sleep"], "don\u2019t sleep"],
    ["inserts the words as the first line spells them", ["the rain where I am", "you ask where I am"], "where I am"],
    ["keeps apostrophes and hyphens inside words", ["I keep the well-worn road's end", "you walk the well-worn road's end"], "the well-worn road's end"],
    ["strips apostrophes at word edges", ["we sang o' 'the river'", "you sang o' the river"], "sang o the river"],
    ["two single-word lines share nothing", ["river", "river"], null],
    ["each line keeps one word of its own", ["by the sea", "the sea"], "sea"],
    ["no common ending", ["one two", "three four"], null],
    ["fewer than two lines", ["only one line here"], null],
  ])("%s", (_name, lines, radif) => {
    expect(refrainEnding(lines)).toBe(radif);
  });
});

describe("refrainActions", () => {
  it("offers the ghazal's radif from the opening couplet", () => {
    const lines = writtenLines("We walked down by the river, my friend\n\n  She sang of the river, my friend  \n");
    expect(refrainActions(ghazal, lines)).toEqual([
      { sourceLine: 1, label: "Insert radif “the river my friend”", insert: "the river my friend", disabledReason: null },
    ]);
  });

  it("asks for the couplet while there is no radif", () => {
    expect(refrainActions(ghazal, ["one line"])).toEqual([
      { sourceLine: 1, label: "Insert radif", insert: null, disabledReason: NO_RADIF_REASON },
    ]);
  });

  it("counts written lines only, so blank lines between stanzas do not count", () => {
    const lines = writtenLines("Do not go gentle\n\n\nRage, rage");
    expect(refrainActions(villanelle, lines)).toEqual([
      { sourceLine: 1, label: "Insert refrain (line 1)", insert: "Do not go gentle", disabledReason: null },
      { sourceLine: 3, label: "Insert refrain (line 3)", insert: null, disabledReason: "Write line 3 first — it becomes this refrain." },
    ]);
  });

  it.each([
    ["no refrain list", haiku],
    ["an empty refrain list", { ...villanelle, refrains: [] }],
  ])("offers nothing for %s", (_name, scaffold) => {
    expect(refrainActions(scaffold, ["a", "b", "c"])).toEqual([]);
  });
});

describe("scaffoldFlags", () => {
  it.each([
    ["no form", null, null, { hasForm: false, showNameAndBlurb: false, showRefrains: false, showChecklist: false, showNoFormLine: true, unknownFormSlug: null }],
    ["a known form", "villanelle", villanelle, { hasForm: true, showNameAndBlurb: true, showRefrains: true, showChecklist: true, showNoFormLine: false, unknownFormSlug: null }],
    ["a known form without refrains", "haiku", haiku, { hasForm: true, showNameAndBlurb: true, showRefrains: false, showChecklist: true, showNoFormLine: false, unknownFormSlug: null }],
    ["a form not among the scaffolds", "sestina", null, { hasForm: true, showNameAndBlurb: false, showRefrains: false, showChecklist: true, showNoFormLine: false, unknownFormSlug: "sestina" }],
  ] as const)("%s", (_name, slug, scaffold, expected) => {
    expect(scaffoldFlags(slug, scaffold)).toMatchObject(expected);
  });
});

describe("scaffoldConditionLine", () => {
  const base: ScaffoldConditionInput = { kind: "poem", overCap: false, onService: true, online: true, capability: "available" };
  it.each<[string, Partial<ScaffoldConditionInput>, string | null]>([
    ["a story, before all else", { kind: "story", overCap: true, online: false }, "The scaffold reads poems — a story has no form to hold."],
    ["over the gutter's limit", { overCap: true, onService: false }, "The gutter reads up to 200 lines (10,000 characters) at a time."],
    ["not on the service", { onService: false, online: false }, "Save to Lumeno first"],
    ["offline", { online: false }, "Needs a connection"],
    ["capability unknown", { capability: "unknown" }, "Needs a connection"],
    ["ready", {}, null],
  ])("%s", (_name, over, line) => {
    expect(scaffoldConditionLine({ ...base, ...over })).toBe(line);
  });
});

describe("checklist", () => {
  it.each([
    [true, "ok", " — met"],
    ["approx", "warn", " — close"],
    [false, "error", " — not yet"],
  ] as const)("a check passed=%j reads %s", (passed, state, word) => {
    expect(checkMark(passed)).toEqual({ state, word });
  });

  it("hides only when an analysis came back without checks and none runs", () => {
    expect(checklistHidden(null, true, false)).toBe(true);
    expect(checklistHidden(null, true, true)).toBe(false);
    expect(checklistHidden(null, false, false)).toBe(false);
  });

  it("joins the legend's parts that are present", () => {
    expect(scaffoldLegend("iambic pentameter", "ABAB")).toBe("iambic pentameter · ABAB");
    expect(scaffoldLegend(null, "ABAB")).toBe("ABAB");
    expect(scaffoldLegend(null, null)).toBeNull();
  });
});
