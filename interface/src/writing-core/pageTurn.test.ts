import { describe, expect, it } from "vitest";
import { createTurns, FRAME_WAIT_MS, WORK_BETWEEN_FRAMES_MS, type PageLoop } from "./pageTurn";

/// A page whose clock the test moves and whose frames come when the test says, recording what
/// each turn waited for.
function fakePage(paints: boolean) {
  const waited: string[] = [];
  let clock = 0;
  let frames: Array<() => void> = [];
  const page: PageLoop = {
    now: () => clock,
    nextFrame: () => {
      if (!paints) return null;
      waited.push("frame");
      return new Promise((resolve) => frames.push(resolve));
    },
    after: (ms) => {
      waited.push(`after ${ms}`);
      return Promise.resolve();
    },
    nextTask: async () => {
      waited.push("task");
    },
  };
  const paint = async () => {
    for (const frame of frames.splice(0)) frame();
    await Promise.resolve();
  };
  return { page, waited, work: (ms: number) => (clock += ms), paint };
}

describe("turns for the page", () => {
  it("let the page paint once work has run for a while, and go on in a task after the frame", async () => {
    const { page, waited, work, paint } = fakePage(true);
    const turn = createTurns(page);
    work(WORK_BETWEEN_FRAMES_MS / 2);
    await turn();
    work(WORK_BETWEEN_FRAMES_MS / 2);
    const painted = turn();
    await paint();
    await painted;
    expect(waited).toEqual(["task", "frame", `after ${FRAME_WAIT_MS}`, "task"]);
  });

  it("wait once for a frame that does not come, and not again until it has come", async () => {
    const { page, waited, work, paint } = fakePage(true);
    const turn = createTurns(page);
    for (let i = 0; i < 3; i++) {
      work(WORK_BETWEEN_FRAMES_MS);
      await turn();
    }
    expect(waited).toEqual(["frame", `after ${FRAME_WAIT_MS}`, "task", "task", "task"]);
    await paint();
    waited.length = 0;
    work(WORK_BETWEEN_FRAMES_MS);
    await turn();
    expect(waited).toEqual(["frame", `after ${FRAME_WAIT_MS}`, "task"]);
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
