/// The arc says only what it counted: scores of the writer's own runs, words their pieces share.

import { describe, expect, it } from "vitest";
import { ArcAnalysis, ArcRequestReply, textToDoc } from "../src/contract";
import { readArc } from "../src/arc-reading";
import { createDraft, emptyState, type DraftRecord } from "../src/state";
import { useHarness } from "./harness";

const DAY = 86_400_000;
const START = Date.UTC(2026, 2, 1, 9);

function piece(state: ReturnType<typeof emptyState>, title: string, text: string, scores: readonly (readonly [number, number])[]): DraftRecord {
  const draft = createDraft(state, { ownerId: "w", kind: "poem", title, contentJson: textToDoc(text, "poem"), projectId: null, clientId: null, at: START });
  for (const [day, score] of scores) {
    draft.runs.push({
      runId: `run-${title}-${day}`,
      tool: "poem-rater",
      shortId: `s${day}`,
      permalinkPath: `/r/s${day}`,
      versionId: 1,
      versionNumber: 1,
      createdAt: START + day * DAY,
      score,
      issueCount: null,
      result: null,
      preRunVersionId: null,
    });
  }
  return draft;
}

describe("reading the arc", () => {
  it.each([
    ["rose", [[1, 5]], [[3, 7.5]], "your score rose by 2.5 points: 5 on “Heron” (2026-03-02), 7.5 on “Salt” (2026-03-04).", "Up 2.5 points"],
    ["fell", [[1, 8], [5, 6]], [[3, 7]], "your score fell by 2 points: 8 on “Heron” (2026-03-02), 6 on “Heron” (2026-03-06).", "Down 2 points"],
    ["held", [[1, 6]], [[2, 6]], "your score held steady: 6 on “Heron” (2026-03-02), 6 on “Salt” (2026-03-03).", "The same score"],
  ] as const)("tells a score that %s from the first scored result to the latest", (_trend, heron, salt, headline, reading) => {
    const state = emptyState();
    const drafts = [
      piece(state, "Heron", "The river keeps its counsel", heron),
      piece(state, "Salt", "We walked the harbour river wall", salt),
      piece(state, "Unscored", "A kitchen window in March", []),
    ];
    const arc = ArcAnalysis.parse(readArc(drafts));
    const results = heron.length + salt.length;
    expect(arc.headline).toBe(`Across ${results} scored results on 2 pieces, ${headline}`);
    expect(arc.moved[0]?.reading).toMatch(new RegExp(`^${reading}`));
    expect(arc.recurring).toEqual([
      expect.objectContaining({ note: "“river” appears in 2 pieces.", evidence: ["Heron", "Salt"] }),
    ]);
    const weakest = [...drafts.slice(0, 2)].sort((a, b) => (a.runs.at(-1)?.score ?? 0) - (b.runs.at(-1)?.score ?? 0))[0];
    expect(arc.next).toContain(`“${weakest?.title}” has the lowest latest score`);
  });

  it("reads nothing from fewer than two scored results", () => {
    const state = emptyState();
    expect(readArc([piece(state, "Heron", "river", [[1, 5]]), piece(state, "Salt", "river", [])])).toBeNull();
  });
});

describe("asking for the arc", () => {
  const harness = useHarness();

  it("answers a report read from the writer's own scored runs", async () => {
    const h = harness();
    h.service.control.reset();
    const poems = h.service.control.drafts().filter((d) => d.kind === "poem").slice(0, 2);
    for (const [i, poem] of poems.entries()) {
      const sent = await h.send("POST", `/api/v1/desk/drafts/${poem.id}/tools/poem-rater/`, { body: { runId: `run-arc-000${i}`, baseRev: poem.rev, input: {} } });
      expect(sent.status).toBe(200);
    }
    const reply = ArcRequestReply.parse((await h.send("POST", "/api/v1/desk/arc/", { body: {} })).json);
    expect(reply.report.analysis.headline).toMatch(/^Across 2 scored results on 2 pieces, your score held steady/);
    expect(reply.report.analysis.moved[0]?.from.title).toBe(poems[0]?.title);
  });
});
