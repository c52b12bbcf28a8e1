import { describe, expect, it } from "vitest";
import { localDoc, T0, T1 } from "../../writing-core/testing/fixtures";
import { shownEditTime, statusItems, type StatusCraft, type StatusItemsInput } from "./statusItems";

const NOW = Date.parse("2026-01-05T12:00:00.000Z");
const FORMAT = { locale: "en-US", timeZone: "UTC" } as const;
const items = (input: StatusItemsInput) => statusItems(input, NOW, FORMAT);

const poemCraft = (over: Partial<StatusCraft> = {}): StatusCraft => ({
  kind: "poem",
  gutterOn: true,
  formName: "Sonnet",
  totalSyllables: 140,
  overCap: false,
  ...over,
});

describe("the save sentence and the chip", () => {
  const synced = localDoc();
  const pending = localDoc({ dirty: true, syncState: "pending" });
  const gone = localDoc({ serverGoneAt: T1 });

  it.each([
    { name: "a synced draft", input: { doc: synced }, save: "Saved to Lumeno", chip: "synced" },
    { name: "pending, online", input: { doc: pending }, save: "Saved here — sending to Lumeno", chip: "pending" },
    { name: "pending, offline", input: { doc: pending, online: false }, save: "Saved here — will send when you are online", chip: "pending" },
    { name: "keystrokes not yet committed", input: { doc: synced, unsentKeystrokes: true }, save: "Saving on this device…", chip: "synced" },
    { name: "a failed local save wins over everything", input: { doc: pending, unsentKeystrokes: true, saveFailed: true }, save: "Not saved on this device", chip: "error" },
    { name: "a draft gone from the service", input: { doc: gone }, save: "Deleted forever from Lumeno — this copy is only on this desk", chip: "gone_on_server" },
    { name: "no draft at all", input: {}, save: null, chip: null },
  ] as const)("$name", ({ input, save, chip }) => {
    const shown = items(input);
    expect(shown.save).toBe(save);
    expect(shown.chip).toBe(chip);
  });
});

describe("warnings", () => {
  const doc = localDoc({ kind: "poem" });

  it.each([
    { name: "one under the limit", text: "x".repeat(9), limit: 10, overLimit: false, shown: null },
    { name: "exactly at the limit", text: "x".repeat(10), limit: 10, overLimit: false, shown: "Limit reached (10 characters)" },
    { name: "the editor says over", text: "", limit: 10, overLimit: true, shown: "Limit reached (10 characters)" },
    { name: "grouped digits", text: "x".repeat(20_000), limit: 20_000, overLimit: false, shown: "Limit reached (20,000 characters)" },
  ])("$name", ({ text, limit, overLimit, shown }) => {
    const result = items({ doc, text, bodyLimit: limit, overLimit });
    expect(result.limit).toBe(shown);
    expect(result.warning).toBe(shown !== null);
  });

  it.each([
    { kind: "poem" as const, shown: "Limit reached (8,000 lines)" },
    { kind: "story" as const, shown: "Limit reached (8,000 paragraphs)" },
  ])("names the line cap of a $kind when the editor refused a line past it", ({ kind, shown }) => {
    const result = items({ doc: localDoc({ kind }), text: "short", bodyLimit: 20_000, lineCapReached: true });
    expect(result.limit).toBe(shown);
    expect(result.warning).toBe(true);
    expect(items({ lineCapReached: true }).limit).toBeNull();
  });

  it("tells no limit without a draft, even when told it is over", () => {
    expect(items({ overLimit: true }).limit).toBeNull();
  });

  it("counts operations waiting to send, and warns while any wait", () => {
    expect(items({ queueDepth: 0 })).toMatchObject({ queue: null, warning: false });
    expect(items({ queueDepth: 1_204 })).toMatchObject({ queue: "1,204 waiting to send", warning: true });
  });

  it("takes the body limit of the draft's kind by default", () => {
    const story = localDoc({ kind: "story" });
    expect(items({ doc: story, text: "ab" }).length).toMatch(/^2 \/ [\d,]+$/);
    expect(items({ doc: story, text: "ab" }).length).not.toBe(items({ doc, text: "ab" }).length);
  });
});

describe("counts", () => {
  it("shows the book's pieces, singular for one", () => {
    expect(items({ project: { pieceCount: 1, editedAt: null } }).pieces).toBe("1 piece");
    expect(items({ project: { pieceCount: 3, editedAt: null } }).pieces).toBe("3 pieces");
  });

  it.each([
    { name: "a poem with its form and gutter", craft: poemCraft(), form: "Sonnet", syllables: "140 syllables" },
    { name: "one syllable", craft: poemCraft({ totalSyllables: 1, formName: null }), form: null, syllables: "1 syllable" },
    { name: "gutter off", craft: poemCraft({ gutterOn: false }), form: "Sonnet", syllables: null },
    { name: "too long to count", craft: poemCraft({ overCap: true }), form: "Sonnet", syllables: null },
    { name: "not counted yet", craft: poemCraft({ totalSyllables: null }), form: "Sonnet", syllables: null },
    { name: "a story has neither", craft: poemCraft({ kind: "story" }), form: null, syllables: null },
  ])("$name", ({ craft, form, syllables }) => {
    expect(items({ craft })).toMatchObject({ form, syllables });
  });

  it("counts words and length of the draft's text", () => {
    const doc = localDoc();
    expect(items({ doc, text: "  the tide\nturns  ", bodyLimit: 12_000 })).toMatchObject({ words: "3 words", length: "18 / 12,000" });
    expect(items({ doc, text: "one", bodyLimit: 10 })).toMatchObject({ words: "1 word", length: "3 / 10" });
    expect(items({ doc, bodyLimit: 10 })).toMatchObject({ words: "0 words", length: "0 / 10" });
  });

  it("shows no word count or length without a draft", () => {
    expect(items({ text: "some words" })).toMatchObject({ words: null, length: null });
  });
});

describe("the edit time", () => {
  it.each([
    { name: "a dirty draft shows its own edit", over: { dirty: true, editedAt: T0, updatedAt: T1 }, shown: T0 },
    { name: "the service's later time", over: { editedAt: T0, updatedAt: T1 }, shown: T1 },
    { name: "its own later time", over: { editedAt: T1, updatedAt: T0 }, shown: T1 },
    { name: "equal times", over: { editedAt: T0, updatedAt: T0 }, shown: T0 },
    { name: "an unreadable service time", over: { editedAt: T0, updatedAt: "soon" }, shown: T0 },
    { name: "an unreadable own time", over: { editedAt: "soon", updatedAt: T0 }, shown: T0 },
  ])("$name", ({ over, shown }) => {
    expect(shownEditTime(localDoc(over))).toBe(shown);
  });

  it("labels the draft's time, or the book's on the book page", () => {
    expect(items({ doc: localDoc({ editedAt: T1, updatedAt: T0 }) }).edited).toBe("Edited 10:00 AM");
    expect(items({ doc: localDoc(), project: { pieceCount: 2, editedAt: "2026-01-02T08:30:00Z" } }).edited).toBe(
      "Edited Jan 2, 8:30 AM",
    );
  });

  it("shows nothing when there is no time to read", () => {
    expect(items({ project: { pieceCount: 2, editedAt: null } }).edited).toBeNull();
    expect(items({ project: { pieceCount: 2, editedAt: "not a time" } }).edited).toBeNull();
    expect(items({}).edited).toBeNull();
  });
});
