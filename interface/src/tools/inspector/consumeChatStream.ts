/// Reads one workshop reply stream to its end and says how the send ended.

import type { DeskChat } from "../desk";
import type { ChatOutcome } from "./chatOutcome";
import { ChatStreamRefused } from "./workshopStream";

export async function consumeChatStream(
  transport: DeskChat,
  message: string,
  signal: AbortSignal,
  stopped: () => boolean,
  onDelta: (text: string) => void,
): Promise<ChatOutcome> {
  let started = false;
  try {
    for await (const event of transport.stream(message, { signal })) {
      started = true;
      if (signal.aborted) return { kind: "dropped" };
      switch (event.event) {
        case "delta":
          // A stopped reply keeps arriving so it can complete; only its showing ends.
          if (!stopped()) onDelta(event.data.text);
          break;
        case "done":
          return { kind: "done", reply: event.data.reply };
        case "error":
          return { kind: "error", message: event.data.message };
      }
    }
    return { kind: "dropped" };
  } catch (error) {
    if (error instanceof ChatStreamRefused) return error.outcome;
    return started ? { kind: "dropped" } : { kind: "fallback" };
  }
}
