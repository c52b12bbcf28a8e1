import { describe, expect, it } from "vitest";

import { docToText, textToDoc } from "../contract";
import type { EditorCommit, EditorRefusal } from "./editorCommit";
import { createEditorController, type EditorControllerOptions } from "./editorController";
import { flushPromises, ManualScheduler } from "./testing/manualScheduler";

type Answer = "ok" | "false" | "throw" | "hold";

/// A controller on a manual clock whose commit records a trace and answers from a script
/// (default "ok"); "hold" answers only when the test releases it.
function harness(options: Partial<EditorControllerOptions> & { answers?: Answer[] } = {}) {
  const clock = new ManualScheduler();
  const trace: string[] = [];
  const commits: Array<EditorCommit & { at: number }> = [];
  const held: Array<(value: boolean) => void> = [];
  const answers = [...(options.answers ?? [])];
  const controller = createEditorController({
    localId: "draft-1",
    kind: "poem",
    title: "T",
    contentJson: textToDoc(""),
    readOnly: false,
    scheduler: clock,
    now: clock.now,
    onPendingChange: (p) => trace.push(`pending:${p}@${clock.now()}`),
    onCommittingChange: (c) => trace.push(`committing:${c}@${clock.now()}`),
    onRefused: (r: EditorRefusal) => trace.push(`refused:${r}@${clock.now()}`),
    commit: (commit) => {
      commits.push({ ...commit, at: clock.now() });
      const answer = answers.shift() ?? "ok";
      if (answer === "throw") return Promise.reject(new Error("disk full"));
      if (answer === "hold") return new Promise((resolve) => held.push(resolve));
      return Promise.resolve(answer === "ok");
    },
    ...options,
  });
  const type = async (at: number, text: string) => {
    await clock.advanceTo(at);
    controller.typedBody(textToDoc(text));
  };
  const bodies = () => commits.map((c) => `${docToText(c.contentJson)}@${c.at}`);
  return { clock, controller, trace, commits, held, type, bodies };
}

describe("when typed words are committed", () => {
  const every = (step: number, last: number) => Array.from({ length: last / step + 1 }, (_, i) => i * step);
  it.each([
    ["a single keystroke", [400], [0]],
    ["two keystrokes inside the quiet time", [799], [0, 399]],
    ["two keystrokes further apart", [400, 900], [0, 500]],
    ["a keystroke every 300 ms until 4,800", [2000, 4100, 5200], every(300, 4800)],
    ["a keystroke every 100 ms until 2,500", [2000, 2900], every(100, 2500)],
  ])("%s commits at %j", async (_name, expected, keystrokes) => {
    const h = harness();
    for (const at of keystrokes) await h.type(at, `words ${at}`);
    await h.clock.advanceTo(10_000);
    expect(h.commits.map((c) => c.at)).toEqual(expected);
    expect(docToText(h.commits.at(-1)!.contentJson)).toBe(`words ${keystrokes.at(-1)}`);
  });

  it("announces pending and committing around one commit and carries the held title and body", async () => {
    const h = harness();
    h.controller.typedTitle("New title");
    await h.type(100, "moon");
    await h.clock.advanceTo(1000);
    expect(h.trace).toEqual(["pending:true@0", "committing:true@500", "pending:false@500", "committing:false@500"]);
    expect(h.commits).toEqual([
      { localId: "draft-1", title: "New title", contentJson: textToDoc("moon"), at: 500 },
    ]);
  });

  it("seeds held words without marking them pending or committing them", async () => {
    const h = harness();
    h.controller.seed({ title: "Stored", contentJson: textToDoc("stored words") });
    await h.clock.advanceTo(5000);
    expect(h.controller.pending()).toBe(false);
    await h.type(5000, "typed");
    await h.clock.advanceTo(6000);
    expect(h.commits[0]).toMatchObject({ title: "Stored", contentJson: textToDoc("typed") });
  });
});

describe("retrying a failed commit", () => {
  it.each<[string, Answer[], number[]]>([
    ["resolved false", ["false"], [400, 2400]],
    ["thrown", ["throw"], [400, 2400]],
    ["failing again and again", ["false", "false", "false"], [400, 2400, 4400, 6400]],
  ])("a commit %s is tried again every 2,000 ms", async (_name, answers, expected) => {
    const h = harness({ answers });
    await h.type(0, "words");
    await h.clock.advanceTo(7000);
    expect(h.commits.map((c) => c.at)).toEqual(expected);
    expect(h.controller.pending()).toBe(false);
  });

  it("retries 2,000 ms after the failure resolved, with the words held by then", async () => {
    const h = harness({ answers: ["hold"] });
    await h.type(0, "first");
    await h.clock.advanceTo(400);
    await h.type(700, "first and more");
    await h.clock.advanceTo(1000);
    h.held[0]!(false);
    await flushPromises();
    await h.clock.advanceTo(5000);
    expect(h.bodies()).toEqual(["first@400", "first and more@3000"]);
  });

  it("lets commitNow reject when the commit throws, and still retries", async () => {
    const h = harness({ answers: ["throw"] });
    await h.type(0, "words");
    await expect(h.controller.commitNow()).rejects.toThrow("disk full");
    expect(h.clock.armed()).toEqual([2000]);
  });

  it("keeps overlapping commits counted until the last one ends", async () => {
    const h = harness({ answers: ["hold", "hold"] });
    await h.type(0, "one");
    await h.clock.advanceTo(400);
    await h.type(500, "two");
    await h.clock.advanceTo(900);
    expect(h.controller.committing()).toBe(true);
    let settled = false;
    void h.controller.settled().then(() => (settled = true));
    h.held[0]!(true);
    await flushPromises();
    expect(settled).toBe(false);
    h.held[1]!(true);
    await flushPromises();
    expect(settled).toBe(true);
    expect(h.trace.filter((t) => t.startsWith("committing"))).toEqual(["committing:true@400", "committing:false@900"]);
  });
});

describe("the body limit", () => {
  it("refuses an over-long body at the timer, keeps it pending, and commits as soon as an edit brings it within", async () => {
    const h = harness({ bodyLimit: 5 });
    await h.type(0, "too long");
    await h.clock.advanceTo(1000);
    expect(h.trace).toContain("refused:too_long@400");
    expect(h.controller.pending()).toBe(true);
    expect(h.clock.armed()).toEqual([]);
    await h.type(3000, "short");
    await h.clock.advanceTo(4000);
    // The run of changes began at 0, so the bound has long passed and the commit is immediate.
    expect(h.bodies()).toEqual(["short@3000"]);
    expect(h.commits[0]!.overLimitOwed).toBeUndefined();
  });

  it("lets an over-long body through while trimming, marked as owed", async () => {
    const h = harness({ bodyLimit: 5 });
    h.controller.setTrimming(true);
    await h.type(0, "too long");
    await h.clock.advanceTo(1000);
    expect(h.commits[0]).toMatchObject({ overLimitOwed: true, at: 400 });
  });

  it("follows a new limit: a body held as too long goes out once a larger one admits it, and a smaller one holds the next", async () => {
    const h = harness({ bodyLimit: 5 });
    await h.type(0, "too long");
    await h.clock.advanceTo(1000);
    expect(h.trace).toContain("refused:too_long@400");
    h.controller.setBodyLimit(60);
    await h.clock.advanceTo(3000);
    expect(h.bodies()).toEqual(["too long@1400"]);

    h.controller.setBodyLimit(5);
    await h.type(4000, "too long again");
    await h.clock.advanceTo(6000);
    expect(h.bodies()).toEqual(["too long@1400"]);
    expect(h.trace).toContain("refused:too_long@4400");
  });

  it("defaults to the kind's limit", async () => {
    const h = harness({ kind: "poem" });
    await h.type(0, "x".repeat(20_001));
    await h.clock.advanceTo(1000);
    expect(h.commits).toEqual([]);
    expect(h.trace).toContain("refused:too_long@400");
  });
});

describe("read-only and disposed controllers", () => {
  it("drops pending words without committing when going read-only plainly", async () => {
    const h = harness();
    await h.type(0, "words");
    await h.controller.setReadOnly(true);
    await h.clock.advanceTo(5000);
    expect(h.commits).toEqual([]);
    expect(h.controller.pending()).toBe(false);
    expect(h.clock.armed()).toEqual([]);
  });

  it("hands the words over first, even over the limit, and retries that hand-over while read-only", async () => {
    const h = harness({ bodyLimit: 5, answers: ["false", "false", "ok"] });
    await h.type(0, "too long");
    await h.clock.advanceTo(100);
    await h.controller.setReadOnly(true, { handOverFirst: true });
    await h.clock.advanceTo(10_000);
    expect(h.bodies()).toEqual(["too long@100", "too long@2100", "too long@4100"]);
    expect(h.commits.every((c) => c.overLimitOwed === true)).toBe(true);
  });

  it("refuses typing while read-only, without holding it", async () => {
    const h = harness({ readOnly: true });
    await h.type(0, "nope");
    await h.clock.advanceTo(1000);
    expect(h.trace).toEqual(["refused:read_only@0"]);
    await h.controller.setReadOnly(false);
    await h.controller.commitNow();
    expect(h.commits).toEqual([]);
  });

  it("resolves at once and arms nothing when the read-only flag does not change", async () => {
    const h = harness();
    await h.controller.setReadOnly(false);
    expect(h.clock.armed()).toEqual([]);
    expect(h.trace).toEqual([]);
  });

  it("refuses typing and commits once disposed, keeps the held words, and takes them again when revived", async () => {
    const h = harness();
    await h.type(0, "kept");
    h.controller.dispose();
    await h.type(100, "refused");
    await h.controller.commitNow();
    await h.clock.advanceTo(5000);
    expect(h.commits).toEqual([]);
    expect(h.trace).toContain("refused:disposed@100");
    h.controller.revive();
    expect(h.clock.armed()).toEqual([]);
    await h.controller.commitNow();
    expect(h.bodies()).toEqual(["kept@5000"]);
  });

  it("does not retry a final commit that fails after disposal", async () => {
    const h = harness({ answers: ["hold"] });
    await h.type(0, "last words");
    const final = h.controller.commitNow();
    h.controller.dispose();
    h.held[0]!(false);
    await final;
    expect(h.clock.armed()).toEqual([]);
  });
});
