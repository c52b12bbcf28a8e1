import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { WorkshopMessage } from "../../contract";
import type { ChatOutcome } from "./chatOutcome";
import { ScriptedChat } from "./testing/streams";
import { createWorkshopChatController } from "./workshopController";
import { STOPPED_STATUS } from "./workshopState";
import { ChatStreamRefused } from "./workshopStream";

const AT = "2026-03-04T12:00:00Z";
const msg = (id: number, role: "user" | "assistant", content: string): WorkshopMessage => ({ id, role, content, draftRev: 3, createdAt: AT });

/// Transcript reads answered by the test, with the time each was asked.
class Transcripts {
  readonly asked: string[] = [];
  private waiting: { resolve(messages: WorkshopMessage[]): void; reject(error: unknown): void }[] = [];
  stored: WorkshopMessage[] = [];
  auto = true;
  load = (draftId: number) => {
    this.asked.push(`${draftId}@${Date.now()}`);
    return new Promise<{ messages: readonly WorkshopMessage[] }>((resolve, reject) => {
      if (this.auto) resolve({ messages: [...this.stored] });
      else this.waiting.push({ resolve: (messages) => resolve({ messages }), reject });
    });
  };
  answer(messages: WorkshopMessage[]) {
    this.waiting.shift()!.resolve(messages);
  }
}

const flush = async () => {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
};

function setup() {
  const chat = new ScriptedChat();
  const transcripts = new Transcripts();
  const settled: { outcome: ChatOutcome; latencyMs: number }[] = [];
  const controller = createWorkshopChatController({
    transport: chat,
    loadTranscript: transcripts.load,
    onSettled: (s) => settled.push(s),
  });
  return { chat, transcripts, settled, controller };
}

beforeEach(() => {
  vi.useFakeTimers({ now: 0 });
});
afterEach(() => {
  vi.useRealTimers();
});

describe("WorkshopChatController", () => {
  it("sends, streams, settles and reloads the stored transcript", async () => {
    const { chat, transcripts, settled, controller } = setup();
    transcripts.stored = [msg(1, "user", "old"), msg(2, "assistant", "older")];
    controller.draftChanged(7);
    controller.reload();
    await flush();
    controller.setInput("Is the volta late?");
    controller.send();
    controller.send();
    expect(chat.sent).toEqual(["Is the volta late?"]);
    chat.delta("It lands ");
    await flush();
    expect(controller.getState()).toMatchObject({ phase: "streaming", pending: { reply: "It lands ", afterId: 2 } });
    vi.advanceTimersByTime(1_250);
    transcripts.stored = [...transcripts.stored, msg(3, "user", "Is the volta late?"), msg(4, "assistant", "It lands late.")];
    chat.done("It lands late.");
    await flush();
    expect(settled).toEqual([{ outcome: { kind: "done", reply: "It lands late." }, latencyMs: 1_250 }]);
    expect(transcripts.asked).toEqual(["7@0", "7@1250"]);
    expect(controller.getState().turns.map((t) => t.id)).toEqual([1, 2, 3, 4]);
  });

  it("after a drop reloads at once, then at 2, 5, 15 and 30 s until the stored reply is found", async () => {
    const { chat, transcripts, controller } = setup();
    controller.draftChanged(7);
    controller.reload();
    await flush();
    controller.setInput("hi");
    controller.send();
    chat.delta("Half");
    chat.fail(new Error("reset"));
    await flush();
    expect(controller.getState().turns[1]?.status).toMatch(/^The connection dropped/);
    for (const until of [2_000, 5_000, 15_000]) {
      vi.advanceTimersByTime(until - Date.now());
      await flush();
    }
    expect(transcripts.asked).toEqual(["7@0", "7@0", "7@2000", "7@5000", "7@15000"]);
    transcripts.stored = [msg(1, "user", "hi"), msg(2, "assistant", "Half and whole.")];
    vi.advanceTimersByTime(15_000);
    await flush();
    expect(transcripts.asked.at(-1)).toBe("7@30000");
    expect(controller.getState().turns.map((t) => t.content)).toEqual(["hi", "Half and whole."]);
    expect(controller.getState().awaitingStored).toBeNull();
    vi.advanceTimersByTime(60_000);
    expect(transcripts.asked).toHaveLength(6);
  });

  it("a stored reply found early cancels the remaining reloads", async () => {
    const { chat, transcripts, controller } = setup();
    controller.draftChanged(7);
    controller.reload();
    await flush();
    controller.setInput("hi");
    controller.send();
    chat.end();
    await flush();
    transcripts.stored = [msg(1, "user", "hi"), msg(2, "assistant", "Yes.")];
    vi.advanceTimersByTime(2_000);
    await flush();
    vi.advanceTimersByTime(60_000);
    expect(transcripts.asked).toEqual(["7@0", "7@0", "7@2000"]);
  });

  it("stop hides the stream; the full reply is added when it completes", async () => {
    const { chat, transcripts, controller } = setup();
    transcripts.auto = false;
    controller.draftChanged(7);
    controller.setInput("hi");
    controller.send();
    chat.delta("Par");
    await flush();
    controller.stop();
    chat.delta("tial");
    await flush();
    expect(controller.getState()).toMatchObject({ phase: "stopped", pending: { reply: "Par" } });
    chat.done("Partial and complete.");
    await flush();
    expect(controller.getState().turns.at(-1)?.content).toBe("Partial and complete.");
  });

  it("a stopped reply that stalls does not hold the next message: it is set aside and awaited from the store", async () => {
    const { chat, transcripts, settled, controller } = setup();
    transcripts.stored = [msg(1, "user", "old"), msg(2, "assistant", "older")];
    controller.draftChanged(7);
    controller.reload();
    await flush();
    controller.setInput("hi");
    controller.send();
    chat.delta("Par");
    await flush();
    controller.stop();
    controller.setInput("again");
    controller.send();
    expect(chat.sent).toEqual(["hi", "again"]);
    expect(settled.map((s) => s.outcome)).toEqual([{ kind: "dropped" }]);
    expect(controller.getState()).toMatchObject({ phase: "sending", pending: { text: "again" }, awaitingStored: { text: "hi", afterId: 2 } });
    expect(controller.getState().turns.map((t) => t.content)).toEqual(["old", "older", "hi", "Par"]);
    expect(controller.getState().turns.at(-1)?.status).toBe(STOPPED_STATUS);
    transcripts.stored = [...transcripts.stored, msg(3, "user", "hi"), msg(4, "assistant", "Partly."), msg(5, "user", "again"), msg(6, "assistant", "Again.")];
    chat.done("Again.");
    await flush();
    expect(controller.getState().turns.map((t) => t.content)).toEqual(["old", "older", "hi", "Partly.", "again", "Again."]);
    expect(controller.getState().awaitingStored).toBeNull();
  });

  it.each([
    ["a refusal", new ChatStreamRefused({ kind: "notice", message: "One reply at a time. Wait for this one to finish." }), { kind: "notice", message: "One reply at a time. Wait for this one to finish." }],
    ["a failure before any event", new Error("offline"), { kind: "notice", message: "That didn't go through.", unreachable: true }],
  ] as const)("%s settles as a notice and puts the message back", async (_name, error, outcome) => {
    const { chat, settled, controller } = setup();
    controller.draftChanged(7);
    controller.setInput("hi");
    controller.send();
    chat.fail(error);
    await flush();
    expect(settled[0]?.outcome).toEqual(outcome);
    expect(controller.getState()).toMatchObject({ input: "hi", notice: outcome.message, phase: "idle" });
  });

  it("drops a transcript read that lands after a new message was sent", async () => {
    const { chat, transcripts, controller } = setup();
    transcripts.auto = false;
    controller.draftChanged(7);
    controller.reload();
    controller.setInput("hi");
    controller.send();
    transcripts.answer([msg(1, "user", "stale"), msg(2, "assistant", "stale")]);
    await flush();
    expect(controller.getState().turns).toEqual([]);
    chat.done("fresh");
    await flush();
    expect(controller.getState().turns.map((t) => t.content)).toEqual(["hi", "fresh"]);
  });

  it("switching drafts mid-reply keeps the old reply out and reloads the new draft", async () => {
    const { chat, transcripts, settled, controller } = setup();
    controller.draftChanged(7);
    controller.setInput("hi");
    controller.send();
    controller.draftChanged(8);
    transcripts.stored = [msg(9, "user", "theirs"), msg(10, "assistant", "for eight")];
    chat.done("for seven");
    await flush();
    expect(settled).toHaveLength(1);
    expect(transcripts.asked).toEqual(["8@0"]);
    expect(controller.getState().turns.map((t) => t.content)).toEqual(["theirs", "for eight"]);
  });

  it("dispose aborts the send in flight and nothing more happens", async () => {
    const { chat, settled, controller } = setup();
    controller.draftChanged(7);
    controller.setInput("hi");
    controller.send();
    controller.dispose();
    chat.done("late");
    await flush();
    expect(settled).toEqual([]);
  });
});
