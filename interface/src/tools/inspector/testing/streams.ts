/// Fake reply bodies and streams for the workshop tests.

import type { ChatStreamEvent } from "../../../contract";
import type { DeskChat } from "../../desk";

/// A byte body that hands out the given pieces, and notes when its reader is cancelled.
export function byteBody(pieces: readonly (string | Uint8Array)[], options: { failAfter?: boolean } = {}) {
  const encoder = new TextEncoder();
  const seen = { cancelled: false, pulled: 0 };
  let index = 0;
  const body = new ReadableStream<Uint8Array>({
    pull(controller) {
      if (index < pieces.length) {
        const piece = pieces[index]!;
        index += 1;
        seen.pulled = index;
        controller.enqueue(typeof piece === "string" ? encoder.encode(piece) : piece);
      } else if (options.failAfter) controller.error(new Error("connection reset"));
      else controller.close();
    },
    cancel() {
      seen.cancelled = true;
    },
    // Nothing is read ahead, so `pulled` counts only what the reader asked for.
  }, { highWaterMark: 0 });
  return { body, seen };
}

export const sse = (event: string, data: unknown) => `event: ${event}\ndata: ${JSON.stringify(data)}\n\n`;

interface Step {
  event?: ChatStreamEvent;
  fail?: unknown;
}

/// A chat transport whose events the test releases one at a time.
export class ScriptedChat implements DeskChat {
  readonly sent: string[] = [];
  private queue: Step[] = [];
  private wake: (() => void) | null = null;
  private ended = false;

  stream(message: string): AsyncIterable<ChatStreamEvent> {
    this.sent.push(message);
    this.queue = [];
    this.ended = false;
    const self = this;
    return {
      async *[Symbol.asyncIterator]() {
        for (;;) {
          while (self.queue.length === 0 && !self.ended) await new Promise<void>((resolve) => (self.wake = resolve));
          const step = self.queue.shift();
          if (step === undefined) return;
          if (step.fail !== undefined) throw step.fail;
          yield step.event!;
        }
      },
    };
  }

  private push(step: Step) {
    this.queue.push(step);
    this.wake?.();
  }
  delta(text: string) {
    this.push({ event: { event: "delta", data: { text } } });
  }
  done(reply: string) {
    this.push({ event: { event: "done", data: { reply } } });
  }
  error(message: string) {
    this.push({ event: { event: "error", data: { message } } });
  }
  fail(error: unknown) {
    this.push({ fail: error });
  }
  end() {
    this.ended = true;
    this.wake?.();
  }
}
