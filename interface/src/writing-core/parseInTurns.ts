/// Parses a file's JSON text a little at a time, as its parts arrive, so that a large library
/// never holds the page for long and is parsed while the rest of it is still being read: the
/// top-level object is split into its members, and a member that is an object (a section of
/// records) into its entries, each entry parsed on its own with turns for the page in between.
/// The outcome is `JSON.parse`'s for every text, however it is cut into parts: the same values in
/// the same key order (a repeated key keeps its first place and its last value), and a text it
/// refuses, or one that is not an object, fails with `StoreUnreadableError`.

import { StoreUnreadableError } from "./errors";
import { isObjectAt, MemberTextError, nextMember, skipWhitespace, TextEndedError, valueEnd } from "./memberText";
import { nextTurn, type YieldToPage } from "./pageTurn";

/// An entry of a section as read: its value, and its `"key":value` text as the file holds it.
export interface ReadEntry {
  readonly value: unknown;
  readonly text: string;
}

/// A top-level member as read: its value with its text as the file holds it, or for an object
/// its entries.
export type ReadMember = { readonly text: string; readonly value: unknown } | { readonly entries: ReadonlyMap<string, ReadEntry> };

/// Hears of each entry of a section as soon as it is parsed, while the rest of the text may still
/// be on its way; a repeated key is heard again with its new entry.
export type EntryObserver = (member: string, key: string, entry: ReadEntry) => void;

/// Characters parsed between two turns of the page: a few milliseconds of work.
export const PARSE_TURN_CHARS = 256 * 1024;

export interface FileParser {
  /// Parses what the next part of the text completes; settles once it has.
  feed(text: string): Promise<void>;
  /// The members of the file's top-level object, in the file's order, once the whole text has
  /// been fed.
  end(): Map<string, ReadMember>;
}

/// Where the parser stands: before the top-level object, between its members, between the
/// entries of one of its members, or after it.
type Place =
  | { kind: "start" }
  | { kind: "members"; first: boolean }
  | { kind: "entries"; first: boolean; key: string; entries: Map<string, ReadEntry> }
  | { kind: "after" };

function unreadable(cause: unknown): unknown {
  return cause instanceof SyntaxError || cause instanceof MemberTextError ? new StoreUnreadableError({ cause }) : cause;
}

export function createFileParser(yieldToPage: YieldToPage = nextTurn, onEntry?: EntryObserver): FileParser {
  const members = new Map<string, ReadMember>();
  let place: Place = { kind: "start" };
  // The text not yet read, and how far into it the reading has come.
  let text = "";
  let at = 0;
  let sinceTurn = 0;

  /// Reads one step past `at`; a step that needs text not fed yet throws TextEndedError and
  /// leaves `at` and `place` as they were.
  function step(): void {
    switch (place.kind) {
      case "start": {
        const start = skipWhitespace(text, at);
        if (!isObjectAt(text, start)) throw new MemberTextError(start);
        at = start + 1;
        place = { kind: "members", first: true };
        return;
      }
      case "members": {
        const head = nextMember(text, at, place.first);
        if ("end" in head) {
          at = head.end;
          place = { kind: "after" };
          return;
        }
        if (isObjectAt(text, head.valueStart)) {
          at = head.valueStart + 1;
          place = { kind: "entries", first: true, key: head.key, entries: new Map() };
          return;
        }
        const end = valueEnd(text, head.valueStart);
        const valueText = text.slice(head.valueStart, end);
        members.set(head.key, { text: valueText, value: JSON.parse(valueText) });
        sinceTurn += end - at;
        at = end;
        place = { kind: "members", first: false };
        return;
      }
      case "entries": {
        const head = nextMember(text, at, place.first);
        if ("end" in head) {
          members.set(place.key, { entries: place.entries });
          at = head.end;
          place = { kind: "members", first: false };
          return;
        }
        const end = valueEnd(text, head.valueStart);
        const entry = { value: JSON.parse(text.slice(head.valueStart, end)), text: text.slice(head.keyStart, end) };
        place.entries.set(head.key, entry);
        onEntry?.(place.key, head.key, entry);
        sinceTurn += end - at;
        at = end;
        place.first = false;
        return;
      }
      case "after": {
        const rest = skipWhitespace(text, at);
        if (rest < text.length) throw new MemberTextError(rest);
        at = rest;
        throw new TextEndedError();
      }
    }
  }

  return {
    feed: async (part) => {
      // What is left of the text read so far is at most the entry it ended inside.
      text = text.slice(at) + part;
      at = 0;
      try {
        for (;;) {
          step();
          if (sinceTurn >= PARSE_TURN_CHARS) {
            sinceTurn = 0;
            await yieldToPage();
          }
        }
      } catch (failure) {
        if (failure instanceof TextEndedError) return;
        throw unreadable(failure);
      }
    },
    end: () => {
      if (place.kind !== "after") throw new StoreUnreadableError({ cause: new MemberTextError(at) });
      return members;
    },
  };
}

/// Parses a whole text in turns.
export async function parseInTurns(text: string, yieldToPage: YieldToPage = nextTurn): Promise<Map<string, ReadMember>> {
  const parser = createFileParser(yieldToPage);
  await parser.feed(text);
  return parser.end();
}
