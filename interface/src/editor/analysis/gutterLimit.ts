/// How much of a poem the gutter reads, and the signature that decides when it is read again.

import { ANALYZE_MAX_CHARS } from "../../contract";

/// The most lines the gutter reads at once.
export const GUTTER_MAX_LINES = 200;
export const GUTTER_MAX_CHARS = ANALYZE_MAX_CHARS;

/// Whether the saved text is beyond what the gutter reads; such a text is never sent. A CR LF
/// pair counts as one line break, as the service counts it.
export function exceedsGutterLimit(text: string): boolean {
  const normal = text.replace(/\r\n/g, "\n");
  if (normal.length > GUTTER_MAX_CHARS) return true;
  let breaks = 0;
  for (const ch of normal) {
    if (ch === "\n" && ++breaks >= GUTTER_MAX_LINES) return true;
  }
  return false;
}

/// The saved words as the analysis runner compares them: the revision (empty when the draft has
/// none), a colon, then the stored plain text.
export function analysisSignature(serverRev: number | null, body: string): string {
  return `${serverRev ?? ""}:${body}`;
}
