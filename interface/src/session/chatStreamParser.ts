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

const LF_SEPARATOR = "\n\n";
const CRLF_SEPARATOR = "\r\n\r\n";
/// Characters of earlier text a separator can begin in: one short of the longer separator.
const SEPARATOR_OVERHANG = CRLF_SEPARATOR.length - 1;

/// Makes a reader for one stream.
///
/// The cost is linear in the text fed: unparsed text is kept as the pieces that arrived, each
/// piece is searched once (with the few characters before it, for a separator split between
/// pieces), and the pieces are joined only when a block is complete.
export function createChatStreamParser(): ChatStreamParser {
  let pieces: string[] = [];
  let length = 0;
  let overhang = "";
  let sawTerminal = false;
  let rejected = 0;

  function keep(text: string): void {
    pieces = text === "" ? [] : [text];
    length = text.length;
    overhang = text.slice(-SEPARATOR_OVERHANG);
  }

  function take(block: string, events: ChatStreamEvent[]): void {
    if (isSkippable(block)) return;
    const event = parseBlock(block);
    if (event === null) {
      rejected += 1;
      return;
    }
    if (sawTerminal) return;
    if (event.event === "done" || event.event === "error") sawTerminal = true;
    events.push(event);
  }

  /// Splits every complete block off `buffer` and keeps the rest. The next position of each
  /// separator is remembered, so neither search runs over the same text twice.
  function extract(buffer: string): ChatStreamEvent[] {
    const events: ChatStreamEvent[] = [];
    let start = 0;
    let lf = buffer.indexOf(LF_SEPARATOR);
    let crlf = buffer.indexOf(CRLF_SEPARATOR);
    for (;;) {
      if (lf !== -1 && lf < start) lf = buffer.indexOf(LF_SEPARATOR, start);
      if (crlf !== -1 && crlf < start) crlf = buffer.indexOf(CRLF_SEPARATOR, start);
      if (lf === -1 && crlf === -1) break;
      const useCrlf = crlf !== -1 && (lf === -1 || crlf < lf);
      const at = useCrlf ? crlf : lf;
      take(buffer.slice(start, at), events);
      start = at + (useCrlf ? CRLF_SEPARATOR.length : LF_SEPARATOR.length);
    }
    keep(buffer.slice(start));
    return events;
  }

  return {
    feed(text: string) {
      if (length + text.length > CHAT_STREAM_BUFFER_MAX) {
        keep("");
        rejected += 1;
        return [];
      }
      const seam = overhang + text;
      if (!seam.includes(LF_SEPARATOR) && !seam.includes(CRLF_SEPARATOR)) {
        pieces.push(text);
        length += text.length;
        overhang = seam.slice(-SEPARATOR_OVERHANG);
        return [];
      }
      pieces.push(text);
      return extract(pieces.join(""));
    },
    finish() {
      const events = extract(pieces.join(""));
      keep("");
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
