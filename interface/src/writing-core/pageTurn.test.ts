import { describe, expect, it } from "vitest";
import { createTurns, WORK_BETWEEN_FRAMES_MS, type PageLoop } from "./pageTurn";

/// A page whose clock the test moves, recording what each turn waited for.
function fakePage(paints: boolean) {
  const waited: string[] = [];
  let clock = 0;
  const page: PageLoop = {
    now: () => clock,
    nextFrame: () => {
      if (!paints) return null;
      waited.push("frame");
      return Promise.resolve();
    },
    nextTask: async () => {
      waited.push("task");
    },
  };
  return { page, waited, work: (ms: number) => (clock += ms) };
}

describe("turns for the page", () => {
  it("let the page paint once work has run for a while, and go on in a task after the frame", async () => {
    const { page, waited, work } = fakePage(true);
    const turn = createTurns(page);
    for (let i = 0; i < 6; i++) {
      work(WORK_BETWEEN_FRAMES_MS / 2);
      await turn();
    }
    expect(waited).toEqual(["task", "frame", "task", "task", "frame", "task", "task", "frame", "task"]);
  });

  it("go on in tasks alone where the page paints no frames", async () => {
    const { page, waited, work } = fakePage(false);
    const turn = createTurns(page);
    for (let i = 0; i < 3; i++) {
      work(WORK_BETWEEN_FRAMES_MS);
      await turn();
    }
    expect(waited).toEqual(["task", "task", "task"]);
  });
});
