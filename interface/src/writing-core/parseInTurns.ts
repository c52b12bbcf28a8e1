/// Parses a file's JSON text a little at a time, so that a large library never holds the page
/// for long: the top-level object is split into its members, and a member that is an object (a
/// section of records) into its entries, each entry parsed on its own with turns for the page
/// in between. The outcome is `JSON.parse`'s for every text: the same values in the same key
/// order (a repeated key keeps its first place and its last value), and a text it refuses, or one
/// that is not an object, fails with `StoreUnreadableError`.

import { StoreUnreadableError } from "./errors";
import { isObjectAt, MemberTextError, nextMember, onlyWhitespaceAfter, skipWhitespace, valueEnd } from "./memberText";
import { nextTurn, type YieldToPage } from "./pageTurn";

/// An entry of a section as read: its value, and its `"key":value` text as the file holds it.
export interface ReadEntry {
  readonly value: unknown;
  readonly text: string;
}

/// A top-level member as read: its value's text, with the value itself, or for an object its
/// entries.
export type ReadMember =
  | { readonly text: string; readonly value: unknown }
  | { readonly text: string; readonly entries: ReadonlyMap<string, ReadEntry> };

/// Characters parsed between two turns of the page: a few milliseconds of work.
export const PARSE_TURN_CHARS = 256 * 1024;

/// Reads the entries of the object whose brace is at `open`; gives the offset after its end.
async function readEntries(
  text: string,
  open: number,
  entries: Map<string, ReadEntry>,
  charged: (chars: number) => Promise<void>,
): Promise<number> {
  let at = open + 1;
  for (let first = true; ; first = false) {
    const head = nextMember(text, at, first);
    if ("end" in head) return head.end;
    const end = valueEnd(text, head.valueStart);
    entries.set(head.key, { value: JSON.parse(text.slice(head.valueStart, end)), text: text.slice(head.keyStart, end) });
    at = end;
    await charged(end - head.keyStart);
  }
}

async function readMembers(text: string, yieldToPage: YieldToPage): Promise<Map<string, ReadMember>> {
  const members = new Map<string, ReadMember>();
  let sinceTurn = 0;
  const charged = async (chars: number) => {
    sinceTurn += chars;
    if (sinceTurn < PARSE_TURN_CHARS) return;
    sinceTurn = 0;
    await yieldToPage();
  };
  const start = skipWhitespace(text, 0);
  if (!isObjectAt(text, start)) throw new MemberTextError(start);
  let at = start + 1;
  for (let first = true; ; first = false) {
    const head = nextMember(text, at, first);
    if ("end" in head) {
      at = head.end;
      break;
    }
    if (isObjectAt(text, head.valueStart)) {
      const entries = new Map<string, ReadEntry>();
      at = await readEntries(text, head.valueStart, entries, charged);
      members.set(head.key, { text: text.slice(head.valueStart, at), entries });
    } else {
      const end = valueEnd(text, head.valueStart);
      const valueText = text.slice(head.valueStart, end);
      members.set(head.key, { text: valueText, value: JSON.parse(valueText) });
      at = end;
      await charged(end - head.valueStart);
    }
  }
  if (!onlyWhitespaceAfter(text, at)) throw new MemberTextError(at);
  return members;
}

/// The members of the file's top-level object, in the file's order.
export async function parseInTurns(text: string, yieldToPage: YieldToPage = nextTurn): Promise<Map<string, ReadMember>> {
  try {
    return await readMembers(text, yieldToPage);
  } catch (cause) {
    if (cause instanceof SyntaxError || cause instanceof MemberTextError) throw new StoreUnreadableError({ cause });
    throw cause;
  }
}
