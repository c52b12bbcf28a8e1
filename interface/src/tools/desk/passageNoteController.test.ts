import { describe, expect, it } from "vitest";
import { replySamples } from "../../contract/samples";
import { DeskApiError, ToolRunRefusal, type CheckedToolResult } from "../../session";
import type { PassageFeedback } from "../../contract";
import { createPassageNoteController } from "./passageNoteController";
import { deferred } from "../../testing/deferred";

const PASSAGE = { text: "The heron keeps its own counsel by the weir.", lineStart: 3, lineEnd: 4 };
const NOTE: CheckedToolResult<PassageFeedback> = { cached: false, result: replySamples.PassageFeedback, baseRev: 3 };

function harness() {
  const asked: string[] = [];
  const notes: Array<ReturnType<typeof deferred<CheckedToolResult<PassageFeedback>>>> = [];
  const replays: Array<ReturnType<typeof deferred<boolean>>> = [];
  const controller = createPassageNoteController(() => ({
    requestPassageNote: (range, text) => {
      asked.push(`note:${range.lineStart}-${range.lineEnd}:${text.length}`);
      const next = deferred<CheckedToolResult<PassageFeedback>>();
      notes.push(next);
      return next.promise;
    },
    passageReplayed: (text) => {
      asked.push(`replayed:${text.length}`);
      const next = deferred<boolean>();
      replays.push(next);
      return next.promise;
    },
  }));
  let published = 0;
  controller.subscribe(() => published++);
  return { controller, asked, notes, replays, published: () => published };
}

const settle = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

describe("passage note requests", () => {
  it("shows the note for the passage asked, pending while it runs", async () => {
    const h = harness();
    h.controller.selectionChanged(PASSAGE.text);
    const request = h.controller.request(PASSAGE);
    expect(h.controller.getState().pending).toBe(true);
    h.notes[0]!.resolve(NOTE);
    await request;
    expect(h.controller.getState()).toMatchObject({ pending: false, error: null, note: { run: NOTE, passage: PASSAGE } });
    expect(h.asked).toContain("note:3-4:44");
  });

  it("ignores a request with no selection or while one is pending", async () => {
    const h = harness();
    await h.controller.request(null);
    const first = h.controller.request(PASSAGE);
    await h.controller.request(PASSAGE);
    expect(h.notes).toHaveLength(1);
    h.notes[0]!.resolve(NOTE);
    await first;
  });

  it("stops at the length rule without asking the service", async () => {
    const h = harness();
    await h.controller.request({ text: "too short", lineStart: 1, lineEnd: 1 });
    expect(h.controller.getState().error).toBe("Select at least 20 characters — a phrase, a line, a stanza.");
    expect(h.notes).toHaveLength(0);
  });

  it.each([
    ["a refusal shows its sentence", new ToolRunRefusal("Needs a connection", "network"), "Needs a connection"],
    ["any other failure the generic sentence", new DeskApiError("server_error"), "That run didn't go through. Try again in a moment."],
  ])("%s and keeps the earlier note", async (_name, failure, sentence) => {
    const h = harness();
    const first = h.controller.request(PASSAGE);
    h.notes[0]!.resolve(NOTE);
    await first;
    const second = h.controller.request(PASSAGE);
    h.notes[1]!.reject(failure);
    await second;
    expect(h.controller.getState()).toMatchObject({ pending: false, error: sentence, note: { run: NOTE } });
  });

  it("a cached answer marks the selection as replayed while the same words stay selected", async () => {
    const h = harness();
    h.controller.selectionChanged(PASSAGE.text);
    h.replays[0]!.resolve(false);
    await settle();
    const request = h.controller.request(PASSAGE);
    h.notes[0]!.resolve({ ...NOTE, cached: true });
    await request;
    expect(h.controller.getState().replayed).toBe(true);
  });

  it("a cached answer for words no longer selected leaves the label alone", async () => {
    const h = harness();
    h.controller.selectionChanged(PASSAGE.text);
    const request = h.controller.request(PASSAGE);
    h.controller.selectionChanged("Another passage of more than twenty characters");
    h.notes[0]!.resolve({ ...NOTE, cached: true });
    await request;
    expect(h.controller.getState().replayed).toBe(false);
  });

  it("dismiss removes the card", async () => {
    const h = harness();
    const request = h.controller.request(PASSAGE);
    h.notes[0]!.resolve(NOTE);
    await request;
    h.controller.dismiss();
    expect(h.controller.getState().note).toBeNull();
  });
});

describe("selection changes", () => {
  it("clear the error row and adopt the replay answer for the current selection only", async () => {
    const h = harness();
    await h.controller.request({ text: "short", lineStart: 1, lineEnd: 1 });
    h.controller.selectionChanged("first selection that is long enough");
    expect(h.controller.getState().error).toBeNull();
    h.controller.selectionChanged("second selection that is long enough");
    h.replays[0]!.resolve(true);
    await settle();
    expect(h.controller.getState().replayed).toBe(false);
    h.replays[1]!.resolve(true);
    await settle();
    expect(h.controller.getState().replayed).toBe(true);
    h.controller.selectionChanged(null);
    expect(h.controller.getState().replayed).toBe(false);
    expect(h.replays).toHaveLength(2);
  });

  it("the same text again asks nothing and publishes nothing", () => {
    const h = harness();
    h.controller.selectionChanged("a selection that is long enough");
    const before = h.published();
    h.controller.selectionChanged("a selection that is long enough");
    expect([h.replays.length, h.published()]).toEqual([1, before]);
  });
});
