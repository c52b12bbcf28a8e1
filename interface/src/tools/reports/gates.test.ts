import { describe, expect, it } from "vitest";
import { textToDoc, type DocumentKind } from "../../contract";
import type { CapabilityState } from "../../session";
import { draftFacts, type DraftFacts } from "./draftFacts";
import { readAloudGate, reportsCondition } from "./gates";
import { buildReportRows } from "./reportRows";
import { buildSubmitBlock, type SubmitBlockInput } from "./submitBlock";

function facts(text: string, fields: { id?: number | null; serverRev?: number | null; conflict?: boolean } = {}): DraftFacts {
  return draftFacts({
    id: fields.id === undefined ? 7 : fields.id,
    serverRev: fields.serverRev === undefined ? 3 : fields.serverRev,
    contentJson: textToDoc(text),
    syncState: fields.conflict ? "conflict" : "synced",
  });
}

const TWO_LINES = "The heron stands in water\nand the water holds the sky";

describe("draftFacts", () => {
  it.each([
    ["blank", "  \n ", { empty: true, singleLine: false }],
    ["one line", "  a single line of verse ", { empty: false, singleLine: true }],
    ["two lines", TWO_LINES, { empty: false, singleLine: false }],
  ])("reads %s", (_name, text, expected) => {
    expect(facts(text)).toMatchObject(expected);
  });

  it("needs both a server id and a revision to be on the service", () => {
    expect(facts(TWO_LINES, { serverRev: null }).onService).toBe(false);
    expect(facts(TWO_LINES, { id: null }).onService).toBe(false);
  });
});

describe("buildSubmitBlock", () => {
  const input = (fields: Partial<SubmitBlockInput> = {}): SubmitBlockInput => ({
    kind: "poem",
    online: true,
    capability: "available",
    facts: facts(TWO_LINES),
    pendingSubmit: null,
    otherRunPending: false,
    confirmFor: null,
    accountLoaded: true,
    ...fields,
  });
  const disabled = (fields: Partial<SubmitBlockInput>) => buildSubmitBlock(input(fields)).cells.map((c) => c.disabled);

  it("names the cells by kind with their tool keys and copy", () => {
    const story = buildSubmitBlock(input({ kind: "story" }));
    expect(story.cells.map((c) => [c.toolKey, c.name, c.action])).toEqual([
      ["story-rater", "Rate this draft", "Submit draft →"],
      ["story-checker", "Check this draft", "Submit draft →"],
      ["story-analyzer", "Analyze this draft", "Submit draft →"],
    ]);
    expect(story.cells[0]?.description).toBe("A 1–10 score overall and on each of six axes.");
    expect(story).toMatchObject({ aimOffered: true, status: "Each run keeps a version of the draft", singleLineHint: null });
    expect(buildSubmitBlock(input()).aimOffered).toBe(false);
    expect(disabled({})).toEqual([false, false, false]);
  });

  it.each<[string, Partial<SubmitBlockInput>]>([
    ["offline", { online: false }],
    ["capability unknown", { capability: "unknown" as CapabilityState }],
    ["not on the service", { facts: facts(TWO_LINES, { serverRev: null }) }],
    ["empty", { facts: facts(" ") }],
    ["in conflict", { facts: facts(TWO_LINES, { conflict: true }) }],
    ["another run pending", { otherRunPending: true }],
    ["no account", { accountLoaded: false }],
  ])("disables every cell when %s", (_name, fields) => {
    expect(disabled(fields)).toEqual([true, true, true]);
  });

  it("marks the running cell and disables the rest", () => {
    const block = buildSubmitBlock(input({ pendingSubmit: "poem-checker" }));
    expect(block.cells.map((c) => [c.running, c.disabled, c.action])).toEqual([
      [false, true, "Submit draft →"],
      [true, true, "Running…"],
      [false, true, "Submit draft →"],
    ]);
  });

  it("leaves only the confirming tool open", () => {
    expect(disabled({ confirmFor: "poem-rater" })).toEqual([false, true, true]);
  });

  it("closes all three cells of a single-line poem with its hint, but not of a single-line story", () => {
    const poem = buildSubmitBlock(input({ facts: facts("one line only") }));
    expect(poem.cells.map((c) => c.disabled)).toEqual([true, true, true]);
    expect(poem.singleLineHint).toBe("Poems need at least two lines for rating and checking.");
    expect(buildSubmitBlock(input({ kind: "story", facts: facts("one line only") })).singleLineHint).toBeNull();
  });

  const RATE_60K = "This tool reads up to 60,000 characters. Select a passage for feedback instead.";
  const READ_30K = "This tool reads up to 30,000 characters. Select a passage for feedback instead.";
  const READ_10K = "This tool reads up to 10,000 characters. Select a passage for feedback instead.";
  it.each<[DocumentKind, number, (string | null)[]]>([
    ["story", 60_001, [RATE_60K, RATE_60K, READ_30K]],
    ["story", 30_001, [null, null, READ_30K]],
    ["poem", 10_001, [null, READ_10K, READ_10K]],
    ["poem", 15_001, ["This tool reads up to 15,000 characters. Select a passage for feedback instead.", READ_10K, READ_10K]],
  ])("holds a %s of %i characters to each tool's limit", (kind, reviewLength, sentences) => {
    const block = buildSubmitBlock(input({ kind, facts: { ...facts(TWO_LINES), reviewLength } }));
    expect(block.cells.map((c) => c.overLimit)).toEqual(sentences);
    expect(block.cells.map((c) => c.disabled)).toEqual(sentences.map((s) => s !== null));
  });
});

describe("reportsCondition", () => {
  it.each([
    ["offline", { online: false, accountLoaded: true, facts: facts(TWO_LINES) }, "Needs a connection"],
    ["no account", { online: true, accountLoaded: false, facts: facts(TWO_LINES) }, "Needs a connection"],
    ["not saved", { online: true, accountLoaded: true, facts: facts(TWO_LINES, { id: null }) }, "Save to Lumeno first"],
    ["empty", { online: true, accountLoaded: true, facts: facts("") }, "Nothing to report on yet — write a few lines first."],
    ["ready", { online: true, accountLoaded: true, facts: facts(TWO_LINES) }, null],
  ])("%s", (_name, input, expected) => {
    expect(reportsCondition(input)).toBe(expected);
  });
});

describe("readAloudGate", () => {
  const gate = (fields: Partial<Parameters<typeof readAloudGate>[0]>) =>
    readAloudGate({ online: true, capability: "available", facts: facts(TWO_LINES), busy: false, ...fields });

  it.each<[string, Partial<Parameters<typeof readAloudGate>[0]>, { disabled: boolean; reason: string | null }]>([
    ["open", {}, { disabled: false, reason: null }],
    ["offline", { online: false }, { disabled: true, reason: "Needs a connection" }],
    ["capability unknown", { capability: "unknown" }, { disabled: true, reason: "Needs a connection" }],
    ["not saved", { facts: facts(TWO_LINES, { serverRev: null }) }, { disabled: true, reason: "Save to Lumeno first" }],
    ["empty", { facts: facts("") }, { disabled: true, reason: null }],
    ["in conflict", { facts: facts(TWO_LINES, { conflict: true }) }, { disabled: true, reason: null }],
    ["busy", { busy: true }, { disabled: true, reason: null }],
  ])("%s", (_name, fields, expected) => {
    expect(gate(fields)).toEqual(expected);
  });

  it("counts plain text to 5,000 characters, a CR LF counting two", () => {
    expect(gate({ facts: facts("x".repeat(5_000)) }).disabled).toBe(false);
    expect(gate({ facts: facts("x".repeat(5_001)) })).toEqual({
      disabled: true,
      reason: "Read-aloud covers drafts up to 5,000 characters — this draft is 5,001.",
    });
  });
});

describe("buildReportRows", () => {
  const rows = (fields: Partial<Parameters<typeof buildReportRows>[0]> = {}) =>
    buildReportRows({ kind: "poem", online: true, capability: "available", pendingReport: null, busy: false, empty: false, ...fields });

  it("keeps the reports each kind is served", () => {
    const poem = rows();
    expect(poem.computed.map((r) => r.label)).toEqual(["Echoes", "Rhythm", "Pacing", "Meter wobble"]);
    expect(poem.ai.map((r) => r.label)).toEqual(["Clichéd rhymes", "Abstract vs concrete", "Corpus benchmark"]);
    expect(poem.aiNote).toBeNull();
    const story = rows({ kind: "story" });
    expect(story.computed.map((r) => r.key)).toEqual(["echoes", "rhythm", "pacing", "dialogue-tags"]);
    expect(story.ai).toEqual([]);
    expect(story.aiNote).toBe("These reports read poems — story reports live in the row above.");
  });

  it("labels the pending report and disables every row while anything runs", () => {
    const busy = rows({ pendingReport: "rhythm", busy: true });
    expect(busy.computed.map((r) => [r.label, r.disabled])).toEqual([
      ["Echoes", true],
      ["Reading…", true],
      ["Pacing", true],
      ["Meter wobble", true],
    ]);
  });

  it("blocks with a reason offline or with the capability unknown, and silently when empty", () => {
    expect(rows({ online: false }).computed[0]).toMatchObject({ disabled: true, reason: "Needs a connection" });
    expect(rows({ capability: "unknown" }).ai[0]).toMatchObject({ disabled: true, reason: "Needs a connection" });
    expect(rows({ empty: true }).computed[0]).toMatchObject({ disabled: true, reason: null });
  });
});

