import { describe, expect, it } from "vitest";

import { DeskApiError } from "../../session/deskApiError";
import { ToolRunRefusal } from "../../session/toolRunRefusal";
import { analysisRefusalOf } from "./analysisRefusal";
import { craftRegionState } from "./craftRegionState";
import { analysisSignature, exceedsGutterLimit } from "./gutterLimit";
import { gutterVisible, type GutterVisibilityInput } from "./gutterVisible";
import {
  gutterCellLabel,
  gutterLimitSentence,
  noRhymeSentence,
  syllableCountLabel,
  syllableCountSentence,
} from "./syllableSentences";

const lines = (n: number, sep = "\n") => Array.from({ length: n }, () => "la").join(sep);

describe("exceedsGutterLimit", () => {
  it.each([
    { name: "200 lines", text: lines(200), over: false },
    { name: "201 lines", text: lines(201), over: true },
    { name: "201 lines written with CR LF", text: lines(201, "\r\n"), over: true },
    { name: "10,000 characters", text: "x".repeat(10_000), over: false },
    { name: "10,001 characters", text: "x".repeat(10_001), over: true },
    { name: "10,000 characters once CR LF counts as one", text: `${"x".repeat(9_998)}\r\nx`, over: false },
    { name: "the empty text", text: "", over: false },
  ])("$name: over is $over", ({ text, over }) => {
    expect(exceedsGutterLimit(text)).toBe(over);
  });
});

describe("analysisSignature", () => {
  it("joins the revision (empty without one) and the stored text", () => {
    expect(analysisSignature(7, "a\nb")).toBe("7:a\nb");
    expect(analysisSignature(null, "a")).toBe(":a");
  });
});

describe("syllable sentences", () => {
  it("say counts, limits and missing rhymes", () => {
    expect(gutterLimitSentence).toBe("The gutter reads up to 200 lines (10,000 characters) at a time.");
    expect(syllableCountLabel(1)).toBe("1 syllable");
    expect(syllableCountLabel(0)).toBe("0 syllables");
    expect(syllableCountSentence("fire", 2)).toBe("fire: 2 syllables.");
    expect(syllableCountSentence("moon", 1)).toBe("moon: 1 syllable.");
    expect(noRhymeSentence("orange")).toBe("Nothing in the dictionary rhymes with “orange” — a good problem for a poet.");
  });

  it.each([
    { form: "full", want: "Line 3: 10 syllables, iambic pentameter, rhyme B — open per-word correction" },
    { form: "reduced", want: "Line 3: 10 syllables, rhyme B — open per-word correction" },
    { form: "minimal", want: "Line 3: 10 syllables — open per-word correction" },
  ] as const)("names a $form cell", ({ form, want }) => {
    expect(gutterCellLabel({ line: 3, syllables: 10, meterHint: "iambic pentameter", rhymeLetter: "B", form })).toBe(want);
  });

  it("leaves out a missing meter and letter", () => {
    expect(gutterCellLabel({ line: 1, syllables: 1, meterHint: null, rhymeLetter: null, form: "full" })).toBe(
      "Line 1: 1 syllable — open per-word correction",
    );
  });
});

describe("gutterVisible", () => {
  const shown: GutterVisibilityInput = {
    gutterOn: true,
    kind: "poem",
    readOnly: false,
    capability: "available",
    overCap: false,
    unsupportedKind: false,
    hasAnalysis: true,
  };

  it("shows for an analysed, editable poem, also while the capability is unknown", () => {
    expect(gutterVisible(shown)).toBe(true);
    expect(gutterVisible({ ...shown, capability: "unknown" })).toBe(true);
  });

  it.each<Partial<GutterVisibilityInput>>([
    { gutterOn: false },
    { kind: "story" },
    { readOnly: true },
    { capability: "absent" },
    { overCap: true },
    { unsupportedKind: true },
    { hasAnalysis: false },
  ])("hides with %o", (change) => {
    expect(gutterVisible({ ...shown, ...change })).toBe(false);
  });
});

describe("craftRegionState", () => {
  it.each([
    { capability: "available", online: true, want: { soon: false, blocked: null } },
    { capability: "available", online: false, want: { soon: false, blocked: "Needs a connection" } },
    { capability: "unknown", online: true, want: { soon: false, blocked: "Needs a connection" } },
    { capability: "absent", online: true, want: { soon: true, blocked: null } },
  ] as const)("$capability, online $online", ({ capability, online, want }) => {
    expect(craftRegionState(capability, online)).toEqual(want);
  });
});

describe("analysisRefusalOf", () => {
  it.each([
    { error: new ToolRunRefusal("x", "unsupported_kind"), want: "unsupported_kind" },
    { error: new DeskApiError("payload_too_large", { status: 413 }), want: "payload_too_large" },
    { error: new ToolRunRefusal("x", "rate_limited"), want: "rate_limited" },
    { error: new ToolRunRefusal("x", "network"), want: "other" },
    { error: new ToolRunRefusal("Save to Lumeno first"), want: "other" },
    { error: new Error("payload_too_large"), want: "other" },
  ])("$error.message $error.code is $want", ({ error, want }) => {
    expect(analysisRefusalOf(error)).toBe(want);
  });
});
