import { describe, expect, it } from "vitest";

import { conflictLineDiff, POSITIONAL_DIFF_ABOVE } from "./conflictLineDiff";

const changedOf = (lines: ReadonlyArray<{ changed: boolean }>) => lines.map((line) => (line.changed ? 1 : 0));

describe("conflictLineDiff", () => {
  it.each([
    { name: "identical texts", mine: "a\nb", theirs: "a\nb", mineChanged: [0, 0], theirsChanged: [0, 0] },
    { name: "one line edited", mine: "a\nb\nc", theirs: "a\nB\nc", mineChanged: [0, 1, 0], theirsChanged: [0, 1, 0] },
    { name: "a line inserted on their side", mine: "a\nc", theirs: "a\nb\nc", mineChanged: [0, 0], theirsChanged: [0, 1, 0] },
    { name: "a line removed on their side", mine: "a\nb\nc", theirs: "a\nc", mineChanged: [0, 1, 0], theirsChanged: [0, 0] },
    { name: "nothing in common", mine: "x", theirs: "y\nz", mineChanged: [1], theirsChanged: [1, 1] },
    { name: "both empty", mine: "", theirs: "", mineChanged: [0], theirsChanged: [0] },
  ])("marks the lines of $name", ({ mine, theirs, mineChanged, theirsChanged }) => {
    const diff = conflictLineDiff(mine, theirs);
    expect(changedOf(diff.mine)).toEqual(mineChanged);
    expect(changedOf(diff.theirs)).toEqual(theirsChanged);
    expect(diff.mine.map((line) => line.index)).toEqual(mine.split("\n").map((_, index) => index));
    expect(diff.theirs.map((line) => line.text)).toEqual(theirs.split("\n"));
  });

  it("compares by position once a side passes the line threshold, so an insertion shifts every later line", () => {
    const long = Array.from({ length: POSITIONAL_DIFF_ABOVE + 1 }, (_, i) => `line ${i}`);
    const shifted = ["new", ...long];
    const diff = conflictLineDiff(long.join("\n"), shifted.join("\n"));
    expect(diff.mine.every((line) => line.changed)).toBe(true);
    expect(diff.theirs[shifted.length - 1]!.changed).toBe(true);
    const same = conflictLineDiff(long.join("\n"), [...long.slice(0, -1), "edited"].join("\n"));
    expect(same.mine.filter((line) => line.changed).map((line) => line.index)).toEqual([POSITIONAL_DIFF_ABOVE]);
  });
});
