import { describe, expect, it } from "vitest";
import {
  awaitedReplyFound,
  DROPPED_STATUS,
  INITIAL_WORKSHOP_STATE,
  mergeTurns,
  workshopReducer,
  type ChatTurn,
  type WorkshopAction,
  type WorkshopChatState,
} from "./workshopState";

const user = (id: number, content: string): ChatTurn => ({ id, role: "user", content, draftRev: null });
const reader = (id: number, content: string): ChatTurn => ({ id, role: "assistant", content, draftRev: null });

const run = (state: WorkshopChatState, ...actions: WorkshopAction[]) => actions.reduce(workshopReducer, state);
const onDraft = (over: Partial<WorkshopChatState> = {}): WorkshopChatState => ({ ...INITIAL_WORKSHOP_STATE, draftId: 7, ...over });
const sending = (over: Partial<WorkshopChatState> = {}) => run(onDraft({ input: "  Why this break?  ", ...over }), { type: "sent" });

describe("transcript helpers", () => {
  it.each([
    ["keeps the shown turns when the load holds no more stored turns", [user(1, "a"), reader(2, "b")], [user(1, "a"), reader(2, "b"), user(-1, "c"), reader(-2, "d")], [1, 2, -1, -2]],
    ["takes the load and keeps at most two trailing local turns", [user(1, "a"), reader(2, "b"), user(3, "c")], [user(-1, "x"), user(-3, "c"), reader(-4, "d")], [1, 2, 3, -3, -4]],
    ["drops local turns that are not at the end", [user(1, "a"), reader(2, "b")], [user(-1, "a"), reader(5, "b")], [1, 2]],
  ])("merge %s", (_name, loaded, shown, ids) => {
    expect(mergeTurns(loaded, shown).map((turn) => turn.id)).toEqual(ids);
  });

  it.each([
    ["found after afterId and answered", [user(3, "hi"), reader(4, "yes")], 2, true],
    ["not yet answered", [reader(2, "old"), user(3, "hi")], 2, false],
    ["only before afterId", [user(1, "hi"), reader(2, "yes")], 2, false],
    ["another text", [user(3, "ho"), reader(4, "yes")], 2, false],
    ["afterId unknown", [user(3, "hi"), reader(4, "yes")], null, false],
  ])("awaited reply %s", (_name, loaded, afterId, found) => {
    expect(awaitedReplyFound(loaded, { text: "hi", afterId })).toBe(found);
  });
});

describe("workshopReducer", () => {
  it("sends the trimmed text, noting the highest stored id only once the transcript was read", () => {
    expect(sending().pending).toEqual({ text: "Why this break?", reply: "", draftId: 7, afterId: null });
    const read = sending({ readLanded: true, serverHigh: 12 });
    expect(read).toMatchObject({ phase: "sending", input: "", announcement: "Reply started", epoch: 1 });
    expect(read.pending?.afterId).toBe(12);
    expect(run(onDraft({ input: "   " }), { type: "sent" })).toEqual(onDraft({ input: "   " }));
  });

  it("streams pieces, then a done reply becomes a local pair", () => {
    const state = run(sending(), { type: "delta", text: "Because" }, { type: "delta", text: " breath." });
    expect(state).toMatchObject({ phase: "streaming", pending: { reply: "Because breath." } });
    const done = run(state, { type: "settled", outcome: { kind: "done", reply: "Because breath." } });
    expect(done.turns).toEqual([user(-1, "Why this break?"), reader(-2, "Because breath.")]);
    expect(done).toMatchObject({ phase: "idle", pending: null, nextLocalId: -3, announcement: "Reply finished" });
  });

  it("a dropped reply keeps the partial text with the dropped status and awaits the stored one", () => {
    const state = run(sending({ readLanded: true, serverHigh: 4 }), { type: "delta", text: "Part" }, { type: "settled", outcome: { kind: "dropped" } });
    expect(state.turns[1]).toEqual({ ...reader(-2, "Part"), status: DROPPED_STATUS });
    expect(state.awaitingStored).toEqual({ text: "Why this break?", afterId: 4 });
    expect(state.announcement).toBe("Reply stopped");
  });

  it("a notice puts the message back only into an empty composer", () => {
    const notice = { type: "settled", outcome: { kind: "notice", message: "One reply at a time. Wait for this one to finish." } } as const;
    expect(run(sending(), notice)).toMatchObject({ input: "Why this break?", notice: "One reply at a time. Wait for this one to finish.", phase: "idle" });
    expect(run(sending(), { type: "typed", value: "next" }, notice).input).toBe("next");
  });

  it("a reply that settles after the draft changed leaves the new draft's turns alone", () => {
    const state = run(sending(), { type: "draft-changed", draftId: 8 }, { type: "settled", outcome: { kind: "done", reply: "old" } });
    expect(state).toMatchObject({ draftId: 8, turns: [], pending: null, phase: "idle", announcement: "Reply finished" });
  });

  it("a read lands only for its own epoch and draft, and only while idle", () => {
    const loaded = [user(1, "a"), reader(2, "b")];
    const idle = onDraft({ epoch: 3 });
    expect(run(idle, { type: "hydrated", turns: loaded, stamp: { epoch: 3, draftId: 7 } })).toMatchObject({ turns: loaded, readLanded: true, serverHigh: 2 });
    expect(run(idle, { type: "hydrated", turns: loaded, stamp: { epoch: 2, draftId: 7 } })).toBe(idle);
    expect(run(idle, { type: "hydrated", turns: loaded, stamp: { epoch: 3, draftId: 8 } })).toBe(idle);
    expect(run(idle, { type: "hydrated", turns: loaded, stamp: { epoch: -1, draftId: 7 } })).toBe(idle);
  });

  it("an awaited reply found in the stored transcript replaces the local pair", () => {
    const dropped = run(sending({ readLanded: true, serverHigh: 2, turns: [user(1, "a"), reader(2, "b")] }), { type: "delta", text: "Par" }, { type: "settled", outcome: { kind: "dropped" } });
    const stamp = { epoch: dropped.epoch, draftId: 7 };
    const early = run(dropped, { type: "hydrated", turns: [user(1, "a"), reader(2, "b"), user(3, "Why this break?")], stamp });
    expect(early.turns.map((turn) => turn.id)).toEqual([1, 2, 3, -1, -2]);
    expect(early.awaitingStored).not.toBeNull();
    const full = [user(1, "a"), reader(2, "b"), user(3, "Why this break?"), reader(4, "Partly breath.")];
    const found = run(early, { type: "hydrated", turns: full, stamp });
    expect(found.turns).toEqual(full);
    expect(found.awaitingStored).toBeNull();
  });

  it("an awaited reply sent before any read takes the first read's highest id as its mark", () => {
    const dropped = run(sending(), { type: "settled", outcome: { kind: "dropped" } });
    const state = run(dropped, { type: "hydrated", turns: [user(5, "x"), reader(6, "y")], stamp: { epoch: dropped.epoch, draftId: 7 } });
    expect(state.awaitingStored).toEqual({ text: "Why this break?", afterId: 6 });
  });

  it.each([
    { name: "the first read already holds the reply", first: [user(5, "x"), reader(6, "y"), user(7, "Why this break?"), reader(8, "Because.")] },
    { name: "the first read holds the message, a later one its reply", first: [user(5, "x"), reader(6, "y"), user(7, "Why this break?")] },
  ])("a reply dropped before the first read shows once when $name", ({ first }) => {
    const dropped = run(sending(), { type: "delta", text: "Bec" }, { type: "settled", outcome: { kind: "dropped" } });
    const stamp = { epoch: dropped.epoch, draftId: 7 };
    const full = [user(5, "x"), reader(6, "y"), user(7, "Why this break?"), reader(8, "Because.")];
    const state = run(dropped, { type: "hydrated", turns: first, stamp }, { type: "hydrated", turns: full, stamp });
    expect(state.turns).toEqual(full);
    expect(state.awaitingStored).toBeNull();
  });

  it("clearing empties the turns only while idle on the same draft", () => {
    const shown = onDraft({ turns: [user(1, "a")] });
    expect(run(shown, { type: "cleared", draftId: 7 })).toMatchObject({ turns: [], readLanded: true, epoch: 1 });
    expect(run(shown, { type: "cleared", draftId: 8 })).toBe(shown);
    expect(run(shown, { type: "clear-refused", draftId: 7, sentence: "Wait." }).notice).toBe("Wait.");
  });
});
