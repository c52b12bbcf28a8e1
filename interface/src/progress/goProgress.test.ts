import { describe, expect, it } from "vitest";
import { canGoProgress, goProgressStep } from "./goProgress";
import { busySnapshot } from "./testing/snapshots";

describe("go-progress", () => {
  it.each([
    [{ kind: "hidden" } as const, { kind: "say", text: "Nothing to show yet — write today and your progress appears here." }],
    [{ kind: "soon" } as const, { kind: "focus" }],
    [{ kind: "live", snapshot: busySnapshot(), inertReason: null } as const, { kind: "focus" }],
  ])("a %o region gives %o", (view, step) => expect(goProgressStep(view)).toEqual(step));

  it("is enabled unless the capability is absent", () => {
    expect(["available", "unknown", "absent"].map((c) => canGoProgress(c as "available"))).toEqual([true, true, false]);
  });
});
