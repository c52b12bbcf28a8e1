import { describe, expect, it } from "vitest";

import { textToDoc } from "../contract";
import { createEditorController, type EditorControllerOptions } from "./editorController";
import { handOverEdits, HandOverFailedError } from "./handOver";
import { ManualScheduler } from "./testing/manualScheduler";

function setup(commit: EditorControllerOptions["commit"], bodyLimit = 100) {
  const clock = new ManualScheduler();
  const calls: string[] = [];
  const controller = createEditorController({
    localId: "d1",
    kind: "story",
    title: "",
    contentJson: textToDoc(""),
    readOnly: false,
    bodyLimit,
    scheduler: clock,
    now: clock.now,
    commit: (c) => {
      calls.push(JSON.stringify(c.contentJson));
      return commit(c);
    },
  });
  return { controller, calls };
}

const checks = (flags: { overLimit?: boolean; saveFailed?: boolean } = {}) => ({
  overLimit: () => flags.overLimit ?? false,
  saveFailed: () => flags.saveFailed ?? false,
});

describe("HandOverFailedError", () => {
  it.each(["not_saved", "too_long"] as const)("carries %s in its name, message and reason", (reason) => {
    const error = new HandOverFailedError(reason);
    expect(error).toBeInstanceOf(Error);
    expect([error.name, error.message, error.reason]).toEqual(["HandOverFailedError", `hand_over_failed:${reason}`, reason]);
  });
});

describe("handOverEdits", () => {
  it("commits pending words and resolves once they are written", async () => {
    const { controller, calls } = setup(async () => true);
    controller.typedBody(textToDoc("hand me over"));
    await handOverEdits(controller, checks());
    expect(calls).toHaveLength(1);
    expect(controller.pending()).toBe(false);
  });

  it("resolves without committing when nothing is pending and the last save succeeded", async () => {
    const { controller, calls } = setup(async () => true);
    await handOverEdits(controller, checks());
    expect(calls).toEqual([]);
  });

  it("takes words typed during the first commit with a second one", async () => {
    let typeDuringCommit = true;
    const { controller, calls } = setup(async () => {
      if (typeDuringCommit) {
        typeDuringCommit = false;
        controller.typedBody(textToDoc("later words"));
      }
      return true;
    });
    controller.typedBody(textToDoc("first words"));
    await handOverEdits(controller, checks());
    expect(calls).toHaveLength(2);
    expect(calls[1]).toContain("later words");
  });

  it("waits for a commit already in flight before judging", async () => {
    let release: (ok: boolean) => void = () => undefined;
    const { controller } = setup(() => new Promise<boolean>((r) => (release = r)));
    controller.typedBody(textToDoc("in flight"));
    void controller.commitNow();
    let done = false;
    const handOver = handOverEdits(controller, checks()).then(() => (done = true));
    await Promise.resolve();
    expect(done).toBe(false);
    release(true);
    await handOver;
    expect(done).toBe(true);
  });

  it.each<[string, EditorControllerOptions["commit"], { saveFailed?: boolean }]>([
    ["the commit is refused by the engine", async () => false, {}],
    ["the commit throws", async () => Promise.reject(new Error("io")), {}],
    ["the last write failed", async () => true, { saveFailed: true }],
  ])("fails with not_saved when %s", async (_name, commit, flags) => {
    const { controller } = setup(commit);
    controller.typedBody(textToDoc("words"));
    const failure = handOverEdits(controller, checks(flags));
    await expect(failure).rejects.toBeInstanceOf(HandOverFailedError);
    await expect(failure).rejects.toMatchObject({ reason: "not_saved" });
  });

  it("fails with too_long, without trying to commit, when the body was refused as too long", async () => {
    const { controller, calls } = setup(async () => true, 3);
    controller.typedBody(textToDoc("far too long"));
    await expect(handOverEdits(controller, checks({ overLimit: true }))).rejects.toThrow("hand_over_failed:too_long");
    expect(calls).toEqual([]);
  });
});
