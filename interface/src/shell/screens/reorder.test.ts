import { describe, expect, it } from "vitest";
import { reorderDecision, reorderIntent, sendReorder, type ReorderSteps } from "./reorder";

describe("reorderIntent", () => {
  const ids = [11, 12, 13, 14];
  it.each([
    ["moves down", ids, 0, 2, { orderedDraftIds: [12, 13, 11, 14], position: 3, count: 4 }],
    ["moves up", ids, 3, 1, { orderedDraftIds: [11, 14, 12, 13], position: 2, count: 4 }],
    ["clamps a target past the end", ids, 1, 9, { orderedDraftIds: [11, 13, 14, 12], position: 4, count: 4 }],
    ["clamps a target before the start", ids, 2, -3, { orderedDraftIds: [13, 11, 12, 14], position: 1, count: 4 }],
  ])("%s", (_name, list, from, to, expected) => {
    expect(reorderIntent(list, from, to)).toEqual(expected);
  });

  it.each([
    ["fewer than two ids", [11], 0, 1],
    ["a source outside the list", ids, 4, 0],
    ["a negative source", ids, -1, 0],
    ["the first piece moved up", ids, 0, -1],
    ["the last piece moved down", ids, 3, 4],
    ["a piece dropped on itself", ids, 2, 2],
    ["more than 500 ids", Array.from({ length: 501 }, (_, i) => i + 1), 0, 1],
  ])("gives none for %s", (_name, list, from, to) => {
    expect(reorderIntent(list, from, to)).toBeNull();
  });

  it("still sends exactly 500 ids", () => {
    expect(reorderIntent(Array.from({ length: 500 }, (_, i) => i + 1), 0, 1)?.count).toBe(500);
  });
});

describe("reorderDecision", () => {
  const intent = reorderIntent([1, 2], 0, 1);
  it.each([
    ["no intent", null, null, false, { kind: "none" }],
    ["a blocked book", intent, "Needs a connection", false, { kind: "inert", reason: "Needs a connection" }],
    ["a blocked book while one runs", intent, "Soon", true, { kind: "inert", reason: "Soon" }],
    ["a reorder running", intent, null, true, { kind: "none" }],
    ["a free book", intent, null, false, { kind: "send", intent }],
  ])("%s", (_name, given, reason, running, expected) => {
    expect(reorderDecision(given, reason, running)).toEqual(expected);
  });
});

describe("sendReorder", () => {
  function traced(send: () => Promise<readonly string[]>, sentence: string | null = null) {
    const trace: string[] = [];
    const steps: ReorderSteps<string> = {
      show: () => trace.push("show"),
      send: () => {
        trace.push("send");
        return send();
      },
      settle: (pieces) => trace.push(`settle:${pieces.join(",")}`),
      restore: () => trace.push("restore"),
      reload: () => trace.push("reload"),
      say: (text) => trace.push(`say:${text}`),
      sentenceFor: () => sentence,
    };
    return { trace, steps };
  }

  it("shows at once and then the service's order", async () => {
    const { trace, steps } = traced(async () => ["b", "a"]);
    await expect(sendReorder(steps)).resolves.toBe("saved");
    expect(trace).toEqual(["show", "send", "settle:b,a"]);
  });

  it("puts the old order back, reloads and says the general sentence on a refusal", async () => {
    const { trace, steps } = traced(() => Promise.reject(new Error("boom")));
    await expect(sendReorder(steps)).resolves.toBe("refused");
    expect(trace).toEqual(["show", "send", "restore", "reload", "say:That order could not be saved."]);
  });

  it("says the service's own sentence when there is one", async () => {
    const { trace, steps } = traced(() => Promise.reject(new Error("stale")), "The order is out of date — reload and try again.");
    await sendReorder(steps);
    expect(trace.at(-1)).toBe("say:The order is out of date — reload and try again.");
  });
});
