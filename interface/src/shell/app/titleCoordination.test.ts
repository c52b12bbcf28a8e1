import { describe, expect, it } from "vitest";

import type { TitleCoordination, TitleHold } from "../../screen-kit/shellContext";
import { mayTakeTitleBack, offerForVersion, offerStands, renameThroughField, titleHeld, titlesDiffer } from "../../tools/revisions";
import { nextField, nextHold } from "./titleCoordination";

function titles(over: Partial<TitleCoordination> = {}): TitleCoordination {
  return { field: null, holds: new Map(), offers: new Map(), hold: () => undefined, offer: () => undefined, ...over };
}

const draft = { localId: "a", title: "Tide", serverRev: 5 };

describe("title holds", () => {
  it("counts restores in flight, never below zero, and keeps the newest revision", () => {
    let held: TitleHold | undefined;
    const step = (event: Parameters<typeof nextHold>[1]) => (held = nextHold(held, event));
    step({ type: "start" });
    step({ type: "start" });
    expect(held).toEqual({ inFlight: 2, rev: null });
    step({ type: "done", rev: 7 });
    step({ type: "done", rev: 6 });
    expect(held).toEqual({ inFlight: 0, rev: 7 });
    step({ type: "failed" });
    expect(held).toEqual({ inFlight: 0, rev: 7 });
  });

  it.each([
    ["no hold", undefined, 5, false],
    ["a restore in flight", { inFlight: 1, rev: null }, 5, true],
    ["a restore the draft has not caught up with", { inFlight: 0, rev: 6 }, 5, true],
    ["a draft without a revision", { inFlight: 0, rev: 6 }, null, true],
    ["a restore the draft has caught up with", { inFlight: 0, rev: 5 }, 5, false],
  ])("%s", (_name, hold, serverRev, expected) => {
    const holds = new Map(hold ? [["a", hold]] : []);
    expect(titleHeld(titles({ holds }), { ...draft, serverRev })).toBe(expected);
  });
});

describe("the title field", () => {
  const rename = (ok: boolean) => () => ok;

  it("is withdrawn only by the draft that registered it", () => {
    const field = nextField(null, "a", { editable: true, rename: rename(true) });
    expect(nextField(field, "b", null)).toBe(field);
    expect(nextField(field, "a", null)).toBeNull();
  });

  it.each([
    ["no field", null, "refused"],
    ["another draft's field", { localId: "b", editable: true, rename: rename(true) }, "refused"],
    ["a field not editable", { localId: "a", editable: false, rename: rename(true) }, "refused"],
    ["a rename that did not take", { localId: "a", editable: true, rename: rename(false) }, "refused"],
    ["a rename that took", { localId: "a", editable: true, rename: rename(true) }, "renamed"],
  ] as const)("%s", (_name, field, expected) => {
    expect(renameThroughField(titles({ field }), "a", "Ebb")).toBe(expected);
  });

  it("may take a title back only through an editable field that is not held", () => {
    const field = { localId: "a", editable: true, rename: rename(true) };
    expect(mayTakeTitleBack(null, draft)).toBe(false);
    expect(mayTakeTitleBack(titles({ field }), draft)).toBe(true);
    expect(mayTakeTitleBack(titles({ field, holds: new Map([["a", { inFlight: 1, rev: null }]]) }), draft)).toBe(false);
  });
});

describe("title offers", () => {
  it("compares titles as the library stores them", () => {
    expect(titlesDiffer("  Tide ", "Tide")).toBe(false);
    expect(titlesDiffer("", "Untitled draft")).toBe(false);
    expect(titlesDiffer(null, "Tide")).toBe(false);
    expect(titlesDiffer("Ebb", "Tide")).toBe(true);
  });

  it("offers a version's title only when it differs, and the offer stands while it still does", () => {
    expect(offerForVersion(draft, { versionNumber: 3, title: "Tide " })).toBeNull();
    const offer = offerForVersion(draft, { versionNumber: 3, title: "Ebb" });
    expect(offer).toEqual({ localId: "a", versionNumber: 3, title: "Ebb" });
    expect(offerStands(offer!, draft)).toBe(true);
    expect(offerStands(offer!, { ...draft, title: "Ebb" })).toBe(false);
  });
});
