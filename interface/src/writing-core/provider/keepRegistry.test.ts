import { describe, expect, it } from "vitest";
import { KeepRegistry, type KeepResult } from "./keepRegistry";
import { deferred } from "../../testing/deferred";

const result = (localId: string): KeepResult => ({ localId, filing: { projectId: 4, formSlug: null } });

describe("KeepRegistry", () => {
  it("gives two callers of one draft the same running keep and notes the copy", async () => {
    const registry = new KeepRegistry();
    const run = deferred<KeepResult | null>();
    let runs = 0;
    const start = () => {
      runs += 1;
      return run.promise;
    };
    const first = registry.keep("src", start);
    const second = registry.keep("src", start);
    expect(registry.isKept("src")).toBe(true);
    const route = registry.routeFor("src");
    run.resolve(result("copy"));
    expect(await first).toEqual(result("copy"));
    expect(await second).toEqual(result("copy"));
    expect(await route).toBe("copy");
    expect(runs).toBe(1);
    expect(registry.isKept("src")).toBe(true);
  });

  it("forgets a keep that failed or kept nothing, so a later keep runs again", async () => {
    const registry = new KeepRegistry();
    const failing = registry.keep("src", () => Promise.reject(new Error("disk full")));
    const route = registry.routeFor("src");
    await expect(failing).rejects.toThrow("disk full");
    expect(await route).toBeNull();
    expect(registry.isKept("src")).toBe(false);
    expect(await registry.keep("src", async () => null)).toBeNull();
    expect(registry.isKept("src")).toBe(false);
    expect(await registry.keep("src", async () => result("copy"))).toEqual(result("copy"));
  });

  it("routes by keeps noted from elsewhere, and answers none for a draft never kept", async () => {
    const registry = new KeepRegistry();
    registry.noteKept("a", "b");
    expect(registry.isKept("a")).toBe(true);
    expect(await registry.routeFor("a")).toBe("b");
    expect(await registry.routeFor("z")).toBeNull();
  });

  it("answers a copy noted while a keep that then failed was running", async () => {
    const registry = new KeepRegistry();
    const run = deferred<KeepResult | null>();
    void registry.keep("src", () => run.promise).catch(() => undefined);
    const route = registry.routeFor("src");
    registry.noteKept("src", "from-recovery");
    run.reject(new Error("interrupted"));
    expect(await route).toBe("from-recovery");
  });
});
