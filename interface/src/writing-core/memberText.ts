/// Finds the members of a JSON object in its text without parsing their values, so that a large
/// file can be parsed one member at a time between turns of the page, and while the rest of its
/// text is still arriving. Reads no storage or page state.
///
/// Only the text between values is checked here: whitespace, the keys, the colons, the commas
/// and the braces. Each value's text is handed to `JSON.parse` by the caller, which checks it
/// whole, so a text whose every member these functions accept and whose every value parses is
/// exactly a text `JSON.parse` accepts.

/// The text is not a JSON object; where it stopped making sense is in the message.
export class MemberTextError extends Error {
  constructor(at: number, options?: { cause?: unknown }) {
    super(`unexpected text at offset ${at}`, options);
    this.name = "MemberTextError";
  }
}

/// The text ended before what was being read did: with more text it may still be read.
export class TextEndedError extends Error {
  constructor() {
    super("the text ended inside a value");
    this.name = "TextEndedError";
  }
}

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const COMMA = 0x2c;
const COLON = 0x3a;
const OPEN_BRACE = 0x7b;
const CLOSE_BRACE = 0x7d;
const OPEN_BRACKET = 0x5b;
const CLOSE_BRACKET = 0x5d;

/// JSON's four whitespace characters, and no others.
function isWhitespace(c: number): boolean {
  return c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09;
}

/// The offset of the first character at or after `at` that is not JSON whitespace (the text's
/// length when there is none).
export function skipWhitespace(text: string, at: number): number {
  let i = at;
  while (isWhitespace(text.charCodeAt(i))) i += 1;
  return i;
}

/// The character at `at`, which the text must reach.
function charAt(text: string, at: number): number {
  if (at >= text.length) throw new TextEndedError();
  return text.charCodeAt(at);
}

/// Just past the closing quote of the string whose opening quote is at `at`. A quote is closing
/// when an even number of backslashes stands before it.
function stringEnd(text: string, at: number): number {
  let from = at + 1;
  for (;;) {
    const quote = text.indexOf('"', from);
    if (quote < 0) throw new TextEndedError();
    let escapes = 0;
    while (text.charCodeAt(quote - 1 - escapes) === BACKSLASH) escapes += 1;
    if (escapes % 2 === 0) return quote + 1;
    from = quote + 1;
  }
}

/// Just past the value that starts at `at`, judged by its brackets and strings alone: for text
/// that is not JSON it may end anywhere, and parsing the value's text then fails.
export function valueEnd(text: string, at: number): number {
  const first = charAt(text, at);
  if (first === QUOTE) return stringEnd(text, at);
  if (first !== OPEN_BRACE && first !== OPEN_BRACKET) {
    // A number or a literal runs to the next character that may follow a value; inside an
    // object one always does.
    let i = at;
    for (;;) {
      const c = charAt(text, i);
      if (c === COMMA || c === CLOSE_BRACE || c === CLOSE_BRACKET || isWhitespace(c)) return i;
      i += 1;
    }
  }
  let depth = 0;
  let i = at;
  const length = text.length;
  while (i < length) {
    const c = text.charCodeAt(i);
    if (c === QUOTE) {
      i = stringEnd(text, i);
      continue;
    }
    if (c === OPEN_BRACE || c === OPEN_BRACKET) depth += 1;
    else if (c === CLOSE_BRACE || c === CLOSE_BRACKET) {
      depth -= 1;
      if (depth === 0) return i + 1;
    }
    i += 1;
  }
  throw new TextEndedError();
}

/// A member's key (decoded) with the offsets of its text: the key's opening quote and the
/// value's first character.
export interface MemberHead {
  key: string;
  keyStart: number;
  valueStart: number;
}

/// Reads what follows `at` inside an object: the next member's head, or the offset just past
/// the object's closing brace. `at` is just past the opening brace for the first member
/// (`first`), and just past the previous member's value after that.
export function nextMember(text: string, at: number, first: boolean): MemberHead | { end: number } {
  let i = skipWhitespace(text, at);
  const c = charAt(text, i);
  if (c === CLOSE_BRACE) return { end: i + 1 };
  if (!first) {
    if (c !== COMMA) throw new MemberTextError(i);
    i = skipWhitespace(text, i + 1);
  }
  if (charAt(text, i) !== QUOTE) throw new MemberTextError(i);
  const keyStart = i;
  const keyEnd = stringEnd(text, keyStart);
  // The key's escapes and characters are checked by the parser itself.
  let key: unknown;
  try {
    key = JSON.parse(text.slice(keyStart, keyEnd));
  } catch (cause) {
    throw new MemberTextError(keyStart, { cause });
  }
  i = skipWhitespace(text, keyEnd);
  if (charAt(text, i) !== COLON) throw new MemberTextError(i);
  // The value must have begun, so that its first character tells what it is.
  const valueStart = skipWhitespace(text, i + 1);
  charAt(text, valueStart);
  return { key: key as string, keyStart, valueStart };
}

/// Whether the value starting at `at` is an object.
export function isObjectAt(text: string, at: number): boolean {
  return charAt(text, at) === OPEN_BRACE;
}
