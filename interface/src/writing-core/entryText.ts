/// The JSON text of one entry of the library file (`"key":value`), in pieces whose joining is
/// exactly `"key":` and `JSON.stringify` of the value. A draft's words, and any other long text,
/// are pieces of their own, so the host, which keeps pieces by their text, is handed a long
/// draft's words once for the record and its queued save, and not again when only the draft's
/// state changes; a queued save's request to the service is written from the same texts. Pure
/// but for the texts it keeps of frozen JSON data and of the last long strings.

import { isFrozenJson } from "../contract";

/// A text at least this long is a piece of its own: staging it again costs more than a piece.
const LONG_TEXT = 1_024;

/// Records are split into pieces this deep (a queued save's words sit in its payload).
const SPLIT_DEPTH = 2;

/// Texts of frozen JSON data are made from their parts' texts this deep (a document, its list of
/// lines, each line), so new words cost the text of the lines they changed; below it a part's
/// text is made whole.
const COMPOSED_DEPTH = 2;

/// The text of each frozen JSON value made so far: such a value cannot change.
const frozenTexts = new WeakMap<object, string>();

function frozenText(value: object, depth: number): string {
  let text = frozenTexts.get(value);
  if (text !== undefined) return text;
  if (depth >= COMPOSED_DEPTH) {
    text = JSON.stringify(value);
  } else if (Array.isArray(value)) {
    const parts: string[] = [];
    for (const part of value as unknown[]) parts.push(partText(part, depth + 1));
    text = `[${parts.join(",")}]`;
  } else {
    const fields = value as Record<string, unknown>;
    const parts: string[] = [];
    for (const key of Object.keys(fields)) parts.push(`${JSON.stringify(key)}:${partText(fields[key], depth + 1)}`);
    text = `{${parts.join(",")}}`;
  }
  frozenTexts.set(value, text);
  return text;
}

/// The JSON texts of the long strings written last, oldest first: a draft's body goes out again
/// with every change of its record, and a string kept here is not read again. Bounded by their
/// length, as each sync of a long draft brings a new body and the old ones are kept alive here.
export const LONG_STRING_UNITS_KEPT = 4 * 1024 * 1024;
const longStrings = new Map<string, string>();
let longStringUnits = 0;

function longStringText(value: string): string {
  let text = longStrings.get(value);
  if (text === undefined) {
    text = JSON.stringify(value);
    longStrings.set(value, text);
    longStringUnits += value.length + text.length;
    for (const [kept, keptText] of longStrings) {
      if (longStringUnits <= LONG_STRING_UNITS_KEPT) break;
      longStrings.delete(kept);
      longStringUnits -= kept.length + keptText.length;
    }
  }
  return text;
}

/// A part of frozen JSON data: data all the way down, so it always has a text.
function partText(part: unknown, depth: number): string {
  return typeof part === "object" && part !== null ? frozenText(part, depth) : JSON.stringify(part);
}

function isPlainRecord(value: unknown): value is Record<string, unknown> {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const prototype: unknown = Object.getPrototypeOf(value);
  return (prototype === Object.prototype || prototype === null) && typeof (value as { toJSON?: unknown }).toJSON !== "function";
}

/// The member holding a draft's words, in a record, a queued save's payload and a conflict.
const WORDS_KEY = "contentJson";

/// Appends `value`'s text to `pieces`, whose last piece is the one still being written: a long
/// text as a piece of its own, a plain record down to SPLIT_DEPTH member by member, anything else
/// as `JSON.stringify` writes it. False when the value has no text (a member JSON leaves out).
function write(value: unknown, depth: number, pieces: string[]): boolean {
  if (depth < SPLIT_DEPTH && isPlainRecord(value)) {
    let joint = "{";
    for (const key of Object.keys(value)) {
      const member = value[key];
      const start = pieces.length;
      const before = pieces[start - 1]!;
      pieces[start - 1] = `${before}${joint}${JSON.stringify(key)}:`;
      if (key === WORDS_KEY ? writeWords(member, pieces) : write(member, depth + 1, pieces)) {
        joint = ",";
        continue;
      }
      pieces.length = start;
      pieces[start - 1] = before;
    }
    pieces[pieces.length - 1] += joint === "{" ? "{}" : "}";
    return true;
  }
  if (typeof value === "string" && value.length >= LONG_TEXT) return writeText(longStringText(value), pieces);
  const text = JSON.stringify(value) as string | undefined;
  return text !== undefined && writeText(text, pieces);
}

/// Lines of a draft's words per piece, on average: a commit hands the host the run of lines
/// around the one typed into, not the whole draft.
const LINES_PER_PIECE = 16;

/// Whether each frozen line ends a run of lines, told by its text: the same lines end the same
/// runs whatever was typed before them, so a change leaves the runs around it as they were.
const endsRun = new WeakMap<object, boolean>();

function lineEndsRun(line: unknown): boolean {
  if (typeof line !== "object" || line === null) return false;
  let ends = endsRun.get(line);
  if (ends === undefined) {
    const text = frozenText(line, COMPOSED_DEPTH);
    let hash = 0x811c9dc5;
    for (let i = 0; i < text.length; i += 1) hash = Math.imul(hash ^ text.charCodeAt(i), 0x01000193);
    ends = (hash >>> 0) % LINES_PER_PIECE === 0;
    endsRun.set(line, ends);
  }
  return ends;
}

/// The text of each run of lines made so far, by its first line, with the lines it was made of.
const runTexts = new WeakMap<object, { lines: readonly unknown[]; text: string }>();

function runText(lines: readonly unknown[], from: number, to: number): string {
  const first = lines[from];
  const kept = typeof first === "object" && first !== null ? runTexts.get(first) : undefined;
  if (kept !== undefined && kept.lines.length === to - from && kept.lines.every((line, i) => line === lines[from + i])) return kept.text;
  const run = lines.slice(from, to);
  const text = run.map((line) => partText(line, COMPOSED_DEPTH)).join(",");
  if (typeof first === "object" && first !== null) runTexts.set(first, { lines: run, text });
  return text;
}

/// The text of frozen words in pieces: their list of lines in runs, each run a piece of its own
/// between the text before, after and between them. The same pieces for the same words.
const wordsTexts = new WeakMap<object, readonly string[]>();

function wordsPieces(words: object): readonly string[] {
  let made = wordsTexts.get(words);
  if (made !== undefined) return made;
  const fields = words as Record<string, unknown>;
  const lines = fields.content;
  if (Array.isArray(words) || !Array.isArray(lines)) {
    made = [frozenText(words, 0)];
  } else {
    const pieces: string[] = [];
    let current = "{";
    for (const key of Object.keys(fields)) {
      current += `${current === "{" ? "" : ","}${JSON.stringify(key)}:`;
      if (key !== "content") {
        current += partText(fields[key], 1);
        continue;
      }
      current += "[";
      let from = 0;
      for (let at = 0; at < lines.length; at += 1) {
        if (at < lines.length - 1 && !lineEndsRun(lines[at])) continue;
        if (from > 0) current += ",";
        pieces.push(current, runText(lines, from, at + 1));
        current = "";
        from = at + 1;
      }
      current += "]";
    }
    pieces.push(`${current}}`);
    made = pieces.filter((piece) => piece.length > 0);
  }
  wordsTexts.set(words, made);
  return made;
}

/// A draft's words: frozen words as their pieces, the same for the same words wherever they are,
/// others in one text.
function writeWords(words: unknown, pieces: string[]): boolean {
  if (!isFrozenJson(words)) {
    const text = JSON.stringify(words) as string | undefined;
    return text !== undefined && writeText(text, pieces);
  }
  const made = wordsPieces(words as object);
  if (made.length === 1) return writeText(made[0]!, pieces);
  if (made.reduce((length, piece) => length + piece.length, 0) < LONG_TEXT) return writeText(made.join(""), pieces);
  pieces[pieces.length - 1] += made[0]!;
  pieces.push(...made.slice(1));
  return true;
}

function writeText(text: string, pieces: string[]): true {
  if (text.length < LONG_TEXT) pieces[pieces.length - 1] += text;
  else pieces.push(text, "");
  return true;
}

/// `JSON.stringify(value)`, with a draft's frozen words written from the text kept of them: a
/// queued save goes out to the service with the text the library already made of its words.
export function jsonText(value: unknown): string | undefined {
  const pieces = [""];
  return write(value, 0, pieces) ? pieces.join("") : undefined;
}

/// The pieces of `"key":value`; the empty ones left out.
export function entryPieces(key: string, value: unknown): string[] {
  const pieces = [`${JSON.stringify(key)}:`];
  write(value, 0, pieces);
  return pieces.filter((piece) => piece.length > 0);
}
