/// What a listing keeps of the listings before it: the step that made it, and no older one, so a
/// writer's commits over a long session do not each leave a whole listing and a replaced record
/// held for good.

import { describe, expect, it } from "vitest";
import type { LocalDocument } from "../records";
import { localDoc } from "../testing/fixtures";
import { listingStep, placeWithStep } from "./listingSteps";

const doc = (localId: string, body = "words") => localDoc({ localId, id: null, body });

/// The steps reachable from `documents` through the listings each was made from.
function stepsHeldBy(documents: readonly LocalDocument[]): number {
  let held = 0;
  for (let step = listingStep(documents); step !== undefined; step = listingStep(step.from)) held += 1;
  return held;
}

describe("listing steps", () => {
  it.each([
    ["typed into in its place", (i: number) => ["b", doc("b", `words ${i}`)] as const],
    ["leaving and coming back", (i: number) => ["b", i % 2 === 0 ? null : doc("b", `words ${i}`)] as const],
    ["new drafts joining", (i: number) => [`new-${i}`, doc(`new-${i}`)] as const],
  ])("a listing %s keeps only the step that made it, after many changes", (_name, change) => {
    const first = [doc("a"), doc("b"), doc("c")];
    let listed: readonly LocalDocument[] = first;
    let last: LocalDocument | null = null;
    for (let i = 0; i < 200; i += 1) {
      const [localId, changed] = change(i);
      const { documents } = placeWithStep(listed, localId, changed);
      expect(listingStep(documents)?.from).toBe(listed);
      listed = documents;
      last = changed;
    }
    expect(stepsHeldBy(listed)).toBe(1);
    expect(listingStep(listed)?.after).toBe(last);
  });
});
