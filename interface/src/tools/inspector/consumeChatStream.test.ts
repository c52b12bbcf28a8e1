import { describe, expect, it } from "vitest";
import type { ChatStreamEvent } from "../../contract";
import type { DeskChat } from "../desk";
import { consumeChatStream } from "./consumeChatStream";
import { ChatStreamRefused } from "./workshopStream";

const delta = (text: string): ChatStreamEvent => ({ event: "delta", data: { text } });

function chatOf(events: ChatStreamEvent[], failAt?: { index: number; error: unknown }): DeskChat {
  return {
    stream: () => ({
      async *[Symbol.asyncIterator]() {
        for (let i = 0; i <= events.length; i += 1) {
          if (failAt && failAt.index === i) throw failAt.error;
          if (i < events.length) yield events[i]!;
        }
      },
    }),
  };
}

async function run(chat: DeskChat, options: { stopped?: boolean; aborted?: boolean } = {}) {
  const pieces: string[] = [];
  const abort = new AbortController();
  if (options.aborted) abort.abort();
  const outcome = await consumeChatStream(chat, "hi", abort.signal, () => options.stopped ?? false, (text) => pieces.push(text));
  return { outcome, pieces };
}

describe("consumeChatStream", () => {
  it.each([
    ["done", [delta("a"), { event: "done", data: { reply: "ab" } }], undefined, { kind: "done", reply: "ab" }],
    ["error event", [delta("a"), { event: "error", data: { message: "The reader is away." } }], undefined, { kind: "error", message: "The reader is away." }],
    ["end without terminal", [delta("a")], undefined, { kind: "dropped" }],
    ["break after start", [delta("a")], { index: 1, error: new Error("reset") }, { kind: "dropped" }],
    ["break before start", [], { index: 0, error: new Error("reset") }, { kind: "fallback" }],
    ["refusal", [], { index: 0, error: new ChatStreamRefused({ kind: "notice", message: "Save to Lumeno first" }) }, { kind: "notice", message: "Save to Lumeno first" }],
  ] as const)("%s", async (_name, events, failAt, outcome) => {
    expect((await run(chatOf([...events] as ChatStreamEvent[], failAt))).outcome).toEqual(outcome);
  });

  it("passes deltas on unless stopped, and reads on to the end either way", async () => {
    const events: ChatStreamEvent[] = [delta("a"), delta("b"), { event: "done", data: { reply: "ab" } }];
    expect(await run(chatOf(events))).toEqual({ outcome: { kind: "done", reply: "ab" }, pieces: ["a", "b"] });
    expect(await run(chatOf(events), { stopped: true })).toEqual({ outcome: { kind: "done", reply: "ab" }, pieces: [] });
  });

  it("an aborted send counts as dropped", async () => {
    expect((await run(chatOf([delta("a")]), { aborted: true })).outcome).toEqual({ kind: "dropped" });
  });
});
