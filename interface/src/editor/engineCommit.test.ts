import { describe, expect, it } from "vitest";

import { textToDoc } from "../contract";
import type { EditorCommit } from "./editorCommit";
import { commitThroughEdit, type EditTarget } from "./engineCommit";

function setup(edit: EditTarget["edit"], overLimitWritable = false) {
  const trace: string[] = [];
  const commit = commitThroughEdit({
    target: { edit },
    typedOnRev: () => 7,
    overLimitWritable: () => overLimitWritable,
    onWritten: () => trace.push("written"),
    onFailed: (error) => trace.push(`failed:${(error as Error).message}`),
  });
  return { commit, trace };
}

const words: EditorCommit = { localId: "d1", title: "T", contentJson: textToDoc("w") };

describe("commitThroughEdit", () => {
  it("writes title and body with the typed-on revision", async () => {
    const calls: unknown[] = [];
    const { commit, trace } = setup(async (...args) => void calls.push(args));
    await expect(commit(words)).resolves.toBe(true);
    expect(calls).toEqual([["d1", { title: "T", contentJson: textToDoc("w") }, { typedOnRev: 7 }]]);
    expect(trace).toEqual(["written"]);
  });

  it("answers false and reports the failure when the edit fails", async () => {
    const { commit, trace } = setup(async () => Promise.reject(new Error("writing-core: unknown document d1")));
    await expect(commit(words)).resolves.toBe(false);
    expect(trace).toEqual(["failed:writing-core: unknown document d1"]);
  });

  it.each([
    [false, false, 0],
    [true, true, 1],
  ])("writes words owed over the limit only where allowed (allowed %s)", async (allowed, result, edits) => {
    let count = 0;
    const { commit } = setup(async () => void count++, allowed);
    await expect(commit({ ...words, overLimitOwed: true })).resolves.toBe(result);
    expect(count).toBe(edits);
  });
});
