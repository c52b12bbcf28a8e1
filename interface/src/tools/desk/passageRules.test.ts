import { describe, expect, it } from "vitest";
import { passageBlockedReason, passageButtonState, passageLengthSentence, passageNoteOffered } from "./passageRules";

const SHORT = "Select at least 20 characters — a phrase, a line, a stanza.";

describe("passageLengthSentence", () => {
  it.each([
    ["19 characters", "x".repeat(19), SHORT],
    ["20 characters", "x".repeat(20), null],
    ["only white space", " \n".repeat(20), SHORT],
    ["20 counted untrimmed", `  ${"x".repeat(18)}`, null],
    ["5,000 characters", "x".repeat(5_000), null],
    ["5,001 characters", "x".repeat(5_001), "Select up to 5,000 characters — this selection is 5,001."],
    ["12,345 characters", "x".repeat(12_345), "Select up to 5,000 characters — this selection is 12,345."],
    ["a surrogate pair counts two", "😀".repeat(10), null],
  ])("%s", (_name, text, sentence) => {
    expect(passageLengthSentence(text)).toBe(sentence);
  });
});

describe("passageButtonState", () => {
  const valid = "x".repeat(40);
  it.each([
    ["plain", { text: valid, blockedReason: null, pending: false, replayed: false }, "Passage note", null],
    ["replay", { text: valid, blockedReason: null, pending: false, replayed: true }, "Passage note · replay", null],
    ["pending", { text: "short", blockedReason: "Needs a connection", pending: true, replayed: true }, "Reading…", null],
    ["offline beats length", { text: "short", blockedReason: "Needs a connection", pending: false, replayed: false }, "Passage note", "Needs a connection"],
    ["too short", { text: "short", blockedReason: null, pending: false, replayed: false }, "Passage note", SHORT],
  ])("%s", (_name, input, label, reason) => {
    const state = passageButtonState(input);
    expect([state.label, state.disabledReason, state.busy]).toEqual([label, reason, input.pending]);
  });
});

describe("availability", () => {
  it.each([
    ["available", true, null],
    ["available", false, "Needs a connection"],
    ["unknown", true, "Needs a connection"],
    ["absent", true, "Soon"],
  ] as const)("%s capability, online %s → %s", (capability, online, reason) => {
    expect(passageBlockedReason(capability, online)).toBe(reason);
  });

  it("offers the control only for an editable draft still on the service with the capability", () => {
    expect(passageNoteOffered({ capability: "unknown", editable: true, gone: false })).toBe(true);
    expect(passageNoteOffered({ capability: "absent", editable: true, gone: false })).toBe(false);
    expect(passageNoteOffered({ capability: "available", editable: false, gone: false })).toBe(false);
    expect(passageNoteOffered({ capability: "available", editable: true, gone: true })).toBe(false);
  });
});
