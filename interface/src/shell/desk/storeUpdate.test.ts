import { describe, expect, it } from "vitest";

import { textToDoc } from "../../contract";
import { deskFlags } from "./deskFlags";
import { storeUpdatePlan, type StoreUpdateInputs } from "./storeUpdate";

const A = textToDoc("a");
const B = textToDoc("b");

function inputs(over: Partial<StoreUpdateInputs> = {}): StoreUpdateInputs {
  return {
    storedTitle: "Tide",
    storedBody: A,
    supported: true,
    onScreen: A,
    knownStore: A,
    pending: false,
    committing: false,
    titleField: "Tide",
    titleFocused: false,
    ...over,
  };
}

describe("storeUpdatePlan", () => {
  it.each([
    { name: "pending keystrokes", over: { pending: true, storedBody: B, storedTitle: "Ebb" }, plan: { titleField: null, action: "hold" } },
    { name: "a commit in flight", over: { committing: true, storedBody: B }, plan: { titleField: null, action: "hold" } },
    { name: "no editor", over: { onScreen: null }, plan: { titleField: null, action: "seed" } },
    { name: "an unsupported body", over: { supported: false, storedBody: B }, plan: { titleField: null, action: "seed" } },
    { name: "a body already seen", over: {}, plan: { titleField: null, action: "already-known" } },
    { name: "the screen's own words", over: { storedBody: B, onScreen: B }, plan: { titleField: null, action: "own-echo" } },
    { name: "other words", over: { storedBody: B }, plan: { titleField: null, action: "adopt" } },
  ])("plans $name", ({ over, plan }) => {
    expect(storeUpdatePlan(inputs(over))).toEqual(plan);
  });

  it.each([
    { name: "the trimmed title once the writer has left the field", over: { titleField: "Tide " }, field: "Tide" },
    { name: "nothing while the writer types the same title", over: { titleField: "Tide ", titleFocused: true }, field: null },
    { name: "a different stored title even while typing", over: { storedTitle: "Ebb", titleFocused: true }, field: "Ebb" },
    { name: "an empty field for the default title", over: { storedTitle: "Untitled draft" }, field: "" },
    { name: "nothing for a blank field on a default title while typing", over: { storedTitle: "Untitled draft", titleField: "  ", titleFocused: true }, field: null },
  ])("sets the title field to $name", ({ over, field }) => {
    expect(storeUpdatePlan(inputs(over)).titleField).toBe(field);
  });
});

describe("deskFlags", () => {
  const base = { supported: true, syncState: "synced", bodyLimit: 10, screenOverLimit: false, storedLength: 3 };
  it.each([
    { name: "a synced draft", over: {}, flags: { conflicted: false, locked: false, trimming: false, readOnly: false, editableForTools: true } },
    { name: "a conflict", over: { syncState: "conflict" }, flags: { conflicted: true, locked: true, trimming: false, readOnly: true, editableForTools: false } },
    { name: "a conflict over the limit on screen", over: { syncState: "conflict", screenOverLimit: true }, flags: { conflicted: true, locked: true, trimming: true, readOnly: false, editableForTools: false } },
    { name: "a conflict over the limit in store", over: { syncState: "conflict", storedLength: 11 }, flags: { conflicted: true, locked: true, trimming: true, readOnly: false, editableForTools: false } },
    { name: "an unsupported body", over: { supported: false }, flags: { conflicted: false, locked: true, trimming: false, readOnly: true, editableForTools: false } },
    { name: "an unsupported conflict over the limit", over: { supported: false, syncState: "conflict", screenOverLimit: true }, flags: { conflicted: true, locked: true, trimming: false, readOnly: true, editableForTools: false } },
  ])("reads $name", ({ over, flags }) => {
    expect(deskFlags({ ...base, ...over })).toEqual(flags);
  });
});
