/// Server-sent event framing for the workshop reply stream.

import type { StreamEvent } from "./reply";

/// One event as it goes on the wire: its name, its data as one JSON line, and the blank line
/// that ends every event (readers split blocks on it).
export function frameEvent(event: StreamEvent): string {
  return `event: ${event.event}\ndata: ${JSON.stringify(event.data)}\n\n`;
}

export const STREAM_HEADERS = {
  "content-type": "text/event-stream; charset=utf-8",
  "cache-control": "no-cache",
  connection: "keep-alive",
} as const;
