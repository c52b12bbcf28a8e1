import { describe, expect, it } from "vitest";
import { startSync } from "./startSync";

function engine(flushFails: boolean, trace: string[]) {
  return {
    setOnline: (online: boolean) => trace.push(`online:${online}`),
    flush: async () => {
      trace.push("flush");
      if (flushFails) throw new Error("network");
    },
  };
}

describe("startSync", () => {
  it.each([
    { name: "online", online: true, flushFails: false, want: ["online:true", "flush", "pull"] },
    { name: "online, flush fails", online: true, flushFails: true, want: ["online:true", "flush", "flush-failed", "pull"] },
    { name: "offline", online: false, flushFails: false, want: ["online:false", "pull"] },
  ])("$name", async ({ online, flushFails, want }) => {
    const trace: string[] = [];
    await startSync(
      engine(flushFails, trace),
      online,
      async () => {
        trace.push("pull");
      },
      () => trace.push("flush-failed"),
    );
    expect(trace).toEqual(want);
  });
});
