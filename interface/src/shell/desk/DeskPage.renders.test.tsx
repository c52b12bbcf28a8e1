// @vitest-environment jsdom
import { cleanup } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { textToDoc } from "../../contract";
import { localDoc } from "../../writing-core/testing/fixtures";
import { deskWorld } from "./testing/deskWorld";

// Each view the page draws counts its renders: the title field stands for the page itself (the
// page hands it new callbacks on every render of its own).
const renders = vi.hoisted(() => ({ title: 0, gutter: 0, status: 0, laneCells: 0 }));

vi.mock("./DeskTitle", async (load) => {
  const real = await load<typeof import("./DeskTitle")>();
  return { ...real, DeskTitle: (props: Parameters<typeof real.DeskTitle>[0]) => (renders.title++, real.DeskTitle(props)) };
});
vi.mock("./DeskGutter", async (load) => {
  const real = await load<typeof import("./DeskGutter")>();
  return { ...real, DeskGutter: (props: Parameters<typeof real.DeskGutter>[0]) => (renders.gutter++, real.DeskGutter(props)) };
});
// Each cell of the gutter's lane is labelled once per render of the lane.
vi.mock("../../editor/analysis/syllableSentences", async (load) => {
  const real = await load<typeof import("../../editor/analysis/syllableSentences")>();
  return { ...real, gutterCellLabel: (input: Parameters<typeof real.gutterCellLabel>[0]) => (renders.laneCells++, real.gutterCellLabel(input)) };
});
vi.mock("../../screen-kit/status", async (load) => {
  const real = await load<typeof import("../../screen-kit/status")>();
  return { ...real, StatusLine: (props: Parameters<typeof real.StatusLine>[0]) => (renders.status++, real.StatusLine(props)) };
});

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const scan = (text: string, index: number) => ({
  index,
  text,
  syllables: text.split(" ").length,
  words: [],
  pattern: "",
  meterHint: null,
  rhymeLetter: "A",
  endWord: null,
});
const POEM = ["the moon", "rose over", "the harbour wall", "and lit the gulls"];

/// What one more keystroke in the first line renders, with the frame that draws it, once the
/// first one has made the words unsent (which the status line and the page both show).
async function secondKeystroke(d: ReturnType<typeof deskWorld>) {
  await d.ready();
  await d.type(" r");
  await d.frame();
  const before = { ...renders };
  await d.type("o");
  await d.frame();
  return { title: renders.title - before.title, gutter: renders.gutter - before.gutter, status: renders.status - before.status };
}

const poemWithGutter = () => {
  const text = POEM.join("\n");
  return deskWorld({
    documents: [localDoc({ kind: "poem", contentJson: textToDoc(text, "poem"), body: text })],
    craft: { analysis: { lines: POEM.map(scan), meterSummary: null, rhymeScheme: null } },
  });
};

describe("what a keystroke renders", () => {
  it.each([
    { name: "a story", kind: "story" as const, craft: {} },
    {
      name: "a poem beside its syllable gutter",
      kind: "poem" as const,
      craft: { analysis: { lines: POEM.map(scan), meterSummary: null, rhymeScheme: null } },
    },
  ])("in $name, only the status line, which counts the words", async ({ kind, craft }) => {
    const text = POEM.join("\n");
    const d = deskWorld({ documents: [localDoc({ kind, contentJson: textToDoc(text, kind), body: text })], craft });
    expect(await secondKeystroke(d)).toEqual({ title: 0, gutter: 0, status: 1 });
    expect(document.querySelector(".status-line")?.textContent).toContain("12 words");
  });

  it("a commit of the typed words renders the page, but not the gutter's unchanged cells", async () => {
    const d = poemWithGutter();
    await secondKeystroke(d);
    const before = { ...renders };
    await d.advance(400);
    expect(d.stored()!.dirty).toBe(true);
    expect(renders.title).toBeGreaterThan(before.title);
    expect(renders.laneCells - before.laneCells).toBe(0);
    expect(document.querySelectorAll(".lane__cell")).toHaveLength(POEM.length - 1);
  });
});
