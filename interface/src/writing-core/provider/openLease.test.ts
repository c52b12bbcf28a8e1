import { describe, expect, it } from "vitest";
import { openLease } from "./openLease";

function counter() {
  const log: string[] = [];
  return { log, registerOpen: (id: string) => log.push(`open:${id}`), releaseOpen: (id: string) => log.push(`release:${id}`) };
}

describe("openLease", () => {
  it("registers at once and releases exactly once however often release is called", () => {
    const engine = counter();
    const lease = openLease(engine, "a");
    expect(engine.log).toEqual(["open:a"]);
    expect(lease.released()).toBe(false);
    lease.release();
    lease.release();
    expect(engine.log).toEqual(["open:a", "release:a"]);
    expect(lease.released()).toBe(true);
  });

  it.each([
    ["fulfils", () => Promise.resolve("done")],
    ["rejects", () => Promise.reject(new Error("lost"))],
  ])("releaseAfter a promise that %s releases once it settles", async (_name, settled) => {
    const engine = counter();
    const lease = openLease(engine, "a");
    const waiting = lease.releaseAfter(settled());
    expect(lease.released()).toBe(false);
    await waiting;
    expect(engine.log).toEqual(["open:a", "release:a"]);
  });

  it("without an engine registers nothing but still reports its release", () => {
    const lease = openLease(null, "a");
    lease.release();
    expect(lease.released()).toBe(true);
    expect(lease.localId).toBe("a");
  });
});
