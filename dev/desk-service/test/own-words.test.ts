/// What the writing tools say about the writer's own words, as the service they stand in for
/// would: a reading of the words as they now stand, verdicts that quote the draft's lines, and
/// rhymes the gutter would letter alike.

import { describe, expect, it } from "vitest";
import { AudioPlayback, RhymeSet, ToolRunResult, VERDICT_RECORDS, textToDoc } from "../src/contract";
import { type Harness, useHarness } from "./harness";

const D = "/api/v1/desk/";

const POEM = ["Salt on the window all winter,", "the kettle's small thunder at six,", "", "a letter I never sent you", "folded in the almanac."].join("\n");
const STORY = [
  "Marta found the lamp in the cellar the week her grandmother died.",
  "It was heavier than it looked, and it smelled of paraffin and of the sea.",
  "She carried it up the stairs, set it on the table, and waited for it to explain itself.",
].join(" ");

async function draftOf(h: Harness, kind: "poem" | "story", text: string, clientId: string): Promise<{ id: number; rev: number }> {
  const sent = await h.send("POST", `${D}drafts/`, { body: { clientId, kind, title: "Own words", contentJson: textToDoc(text, kind) } });
  expect(sent.status, sent.text).toBe(201);
  return (sent.json as { document: { id: number; rev: number } }).document;
}

async function run(h: Harness, draft: { id: number; rev: number }, tool: string, runId: string, input: unknown = {}) {
  const sent = await h.send("POST", `${D}drafts/${draft.id}/tools/${tool}/`, { body: { runId, baseRev: draft.rev, input } });
  expect(sent.status, sent.text).toBe(200);
  const reply = ToolRunResult.parse(sent.json);
  if (reply.outcome !== "ran") throw new Error("expected a run");
  return reply.result;
}

/// Every `excerpt` anywhere in a verdict.
function excerpts(value: unknown): string[] {
  if (Array.isArray(value)) return value.flatMap(excerpts);
  if (value === null || typeof value !== "object") return [];
  return Object.entries(value).flatMap(([key, inner]) => (key === "excerpt" && typeof inner === "string" ? [inner] : excerpts(inner)));
}

/// Every line number a verdict points at (`line`, `lineA`, `lineB`).
function lineNumbers(value: unknown): number[] {
  if (Array.isArray(value)) return value.flatMap(lineNumbers);
  if (value === null || typeof value !== "object") return [];
  return Object.entries(value).flatMap(([key, inner]) => (/^line[AB]?$/.test(key) && typeof inner === "number" ? [inner] : lineNumbers(inner)));
}

describe("read aloud", () => {
  const harness = useHarness();

  it("reads the words as they stand: none for changed words until a new reading, which replaces the old", async () => {
    const h = harness();
    const poem = await draftOf(h, "poem", POEM, "client-read-aloud");
    const recording = async () => {
      const sent = await h.send("GET", `${D}drafts/${poem.id}/audio/`);
      return sent.status === 200 ? AudioPlayback.parse(sent.json) : sent.status;
    };

    await run(h, poem, "read-aloud", "run-read-00001");
    const first = await recording();
    if (typeof first === "number") throw new Error(`no first reading: ${first}`);

    const saved = await h.send("PUT", `${D}drafts/${poem.id}/`, {
      body: { opId: "op-read-aloud-1", baseRev: poem.rev, contentJson: textToDoc(`${POEM}\nand the long light after`, "poem") },
    });
    expect(saved.status, saved.text).toBe(200);
    expect(await recording()).toBe(404);
    // The earlier reading stays playable while the words have none of their own.
    expect((await fetch(first.url)).status).toBe(200);

    const { rev } = saved.json as { rev: number };
    await run(h, { id: poem.id, rev }, "read-aloud", "run-read-00002");
    const second = await recording();
    if (typeof second === "number") throw new Error(`no second reading: ${second}`);
    expect(second.bodyHash).not.toBe(first.bodyHash);
    expect(second.durationSec).toBeGreaterThan(first.durationSec);
    // A new address, so a player that kept the old one never plays it for the new words.
    expect(second.url).not.toBe(first.url);
    const wav = await fetch(second.url);
    expect([wav.status, wav.headers.get("content-type")]).toEqual([200, "audio/wav"]);
    expect((await fetch(first.url)).status).toBe(404);
  });
});

describe("review verdicts", () => {
  const harness = useHarness();
  const poemLines = POEM.split("\n").filter((l) => l.trim() !== "");

  it.each([
    ["poem-rater", "poem", { confirmNotPoem: true }],
    ["poem-checker", "poem", {}],
    ["poem-analyzer", "poem", {}],
    ["story-rater", "story", {}],
    ["story-checker", "story", {}],
    ["story-analyzer", "story", {}],
  ] as const)("%s quotes only the %s's own words", async (tool, kind, input) => {
    const h = harness();
    const text = kind === "poem" ? POEM : STORY;
    const draft = await draftOf(h, kind, text, `client-${tool}`);
    const result = (await run(h, draft, tool, `run-${tool}-0001`, input)) as { verdict: unknown };
    expect(VERDICT_RECORDS[tool].safeParse(result).success).toBe(true);
    const shown = JSON.stringify(result.verdict);
    // Nothing of the sample verdicts, which read another poem and another story.
    expect(shown).not.toMatch(/heron|river|counsel|\bAda\b|sister|farm/i);
    for (const excerpt of excerpts(result.verdict)) expect(text).toContain(excerpt);
    const bodyLines = text.split("\n");
    for (const number of lineNumbers(result.verdict)) expect(bodyLines[number - 1]?.trim(), `line ${number}`).toBeTruthy();
  });

  it("rates a poem by its own lines: what to fix first quotes one of them", async () => {
    const h = harness();
    const draft = await draftOf(h, "poem", POEM, "client-rate-lines");
    const result = (await run(h, draft, "poem-rater", "run-rate-lines1", { confirmNotPoem: true })) as {
      verdict: { fixFirst?: { excerpt: string | null }[] };
    };
    const quoted = result.verdict.fixFirst?.[0]?.excerpt ?? "";
    expect(poemLines.map((l) => l.trim())).toContain(quoted);
  });
});

// The first lookup indexes the whole dictionary: seconds on a loaded machine.
describe("rhyme lookup", { timeout: 120_000 }, () => {
  const harness = useHarness();
  const lookup = async (word: string) => {
    const sent = await harness().send("POST", `${D}rhymes/`, { body: { word } });
    expect(sent.status, sent.text).toBe(200);
    return RhymeSet.parse(sent.json);
  };

  it.each([
    ["slept", ["kept", "wept", "crept", "swept"]],
    ["moon", ["june", "soon", "tune", "spoon"]],
    ["night", ["light", "white", "bright", "kite"]],
    ["carried", ["married", "ferried", "buried"]],
  ])("finds the dictionary's perfect rhymes of %s", async (word, expected) => {
    const set = await lookup(word);
    expect(set.perfect).toEqual(expect.arrayContaining(expected));
    expect([...set.perfect, ...set.slant]).not.toContain(word);
    expect(set.slant.filter((w) => set.perfect.includes(w))).toEqual([]);
    expect(set.perfect.length).toBeLessThanOrEqual(60);
    expect(set.slant.length).toBeLessThanOrEqual(60);
  });

  it("pairs what the gutter letters alike: each end word of a couplet finds the other", async () => {
    const h = harness();
    const poem = await draftOf(h, "poem", "I lay awake and barely slept\nbeside the promises I kept", "client-rhyme-gutter");
    const analysis = (await run(h, poem, "analyze", "run-rhyme-gutter")) as { analysis: { lines: { rhymeLetter: string | null }[] } };
    expect(analysis.analysis.lines.map((l) => l.rhymeLetter)).toEqual(["A", "A"]);
    expect((await lookup("slept")).perfect).toContain("kept");
    expect((await lookup("kept")).perfect).toContain("slept");
  });

  it("offers slant rhymes that share the stressed vowel or the closing sounds", async () => {
    const set = await lookup("slept");
    expect(set.slant.length).toBeGreaterThan(0);
    expect(set.slant).toEqual(expect.arrayContaining(["left"]));
  });

  it("finds nothing for a word the dictionary lacks or that nothing rhymes with", async () => {
    expect(await lookup("orange")).toMatchObject({ word: "orange", perfect: [] });
    expect(await lookup("zzyzxq")).toEqual({ word: "zzyzxq", perfect: [], slant: [] });
  });
});
