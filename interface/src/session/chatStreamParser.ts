/// The incremental reader of the workshop reply stream (`text/event-stream`).
///
/// Text arrives in arbitrary pieces; events come out as soon as their block is complete. The
/// unparsed text is bounded so a stream that never sends a separator cannot grow without limit.

import { ChatStreamEvent } from "../contract";

export const CHAT_STREAM_BUFFER_MAX = 262_144;

export interface ChatStreamParser {
  feed(text: string): ChatStreamEvent[];
  finish(): ChatStreamEvent[];
  readonly sawTerminal: boolean;
  readonly rejected: number;
}

function isSkippable(block: string): boolean {
  return block.split("\n").every((raw) => {
    const line = raw.endsWith("\r") ? raw.slice(0, -1) : raw;
    return line.trim() === "" || line.startsWith(":");
  });
}

function parseBlock(block: string): ChatStreamEvent | null {
  let name: string | null = null;
  const data: string[] = [];
  for (const raw of block.split("\n")) {
    const line = raw.endsWith("\r") ? raw.slice(0, -1) : raw;
    if (line === "" || line.startsWith(":")) continue;
    const colon = line.indexOf(":");
    const field = colon === -1 ? line : line.slice(0, colon);
    let value = colon === -1 ? "" : line.slice(colon + 1);
    if (value.startsWith(" ")) value = value.slice(1);
    if (field === "event") name = value;
    else if (field === "data") data.push(value);
  }
  if (name === null || data.length === 0) return null;
  let payload: unknown;
  try {
    payload = JSON.parse(data.join("\n"));
  } catch {
    return null;
  }
  const parsed = ChatStreamEvent.safeParse({ event: name, data: payload });
  return parsed.success ? parsed.data : null;
}

/// Makes a reader for one stream.
export function createChatStreamParser(): ChatStreamParser {
  let buffer = "";
  let sawTerminal = false;
  let rejected = 0;

  function extract(): ChatStreamEvent[] {
    const events: ChatStreamEvent[] = [];
    for (;;) {
      const lf = buffer.indexOf("\n\n");
      const crlf = buffer.indexOf("\r\n\r\n");
      if (lf === -1 && crlf === -1) break;
      const useCrlf = crlf !== -1 && (lf === -1 || crlf < lf);
      const at = useCrlf ? crlf : lf;
      const block = buffer.slice(0, at);
      buffer = buffer.slice(at + (useCrlf ? 4 : 2));
      if (isSkippable(block)) continue;
      const event = parseBlock(block);
      if (event === null) {
        rejected += 1;
        continue;
      }
      if (sawTerminal) continue;
      if (event.event === "done" || event.event === "error") sawTerminal = true;
      events.push(event);
    }
    return events;
  }

  return {
    feed(text: string) {
      buffer += text;
      if (buffer.length > CHAT_STREAM_BUFFER_MAX) {
        buffer = "";
        rejected += 1;
        return [];
      }
      return extract();
    },
    finish() {
      const events = extract();
      buffer = "";
      return events;
    },
    get sawTerminal() {
      return sawTerminal;
    },
    get rejected() {
      return rejected;
    },
  };
}
