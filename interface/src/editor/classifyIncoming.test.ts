import { describe, expect, it } from "vitest";

import { textToDoc } from "../contract";
import { classifyIncoming, type IncomingDecision } from "./classifyIncoming";

const A = textToDoc("stored words");
const B = textToDoc("words on screen");
const C = textToDoc("older store");
// Same members in another order: equal as JSON.
const Areordered = { content: A.content, type: "doc" };

describe("classifyIncoming", () => {
  it.each<[string, unknown, unknown, unknown, boolean, boolean, IncomingDecision]>([
    ["pending keystrokes hold everything back", A, A, A, true, false, "holding-keystrokes"],
    ["a commit in flight holds everything back", A, B, C, false, true, "holding-keystrokes"],
    ["pending and committing together", A, B, A, true, true, "holding-keystrokes"],
    ["the store the page already knows", A, A, A, false, false, "already-known"],
    ["the known store, whatever the screen shows", A, B, Areordered, false, false, "already-known"],
    ["other words than the screen's", A, B, C, false, false, "adopt"],
    ["other words when nothing was known", A, B, null, false, false, "adopt"],
    ["the screen's own words coming back", A, Areordered, C, false, false, "own-echo"],
  ])("%s", (_name, incoming, onScreen, knownStore, handoverPending, handoverCommitting, expected) => {
    expect(classifyIncoming({ incoming, onScreen, knownStore, handoverPending, handoverCommitting })).toBe(expected);
  });
});
