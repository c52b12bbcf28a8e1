import { describe, expect, it } from "vitest";
import { seededRandom } from "../testing/seededRandom";
import { StoreUnreadableError } from "./errors";
import { createFileParser, PARSE_TURN_CHARS, parseInTurns, type ReadMember } from "./parseInTurns";

type Facts = { keys: string[]; values: unknown[]; entryTexts: unknown[] } | "unreadable";

/// What the file's members say, in order, when its text arrives in `parts`: each value, and for
/// an object its entries' keys and values, with each entry's text parsed back on its own.
async function readBack(parts: string[]): Promise<Facts> {
  let members: Map<string, ReadMember>;
  try {
    const parser = createFileParser(async () => {});
    for (const part of parts) await parser.feed(part);
    members = parser.end();
  } catch (failure) {
    expect(failure).toBeInstanceOf(StoreUnreadableError);
    return "unreadable";
  }
  const keys: string[] = [];
  const values: unknown[] = [];
  const entryTexts: unknown[] = [];
  for (const [key, member] of members) {
    keys.push(key);
    if ("entries" in member) {
      const entries = [...member.entries];
      values.push(entries.map(([k, e]) => [k, e.value]));
      entryTexts.push(entries.map(([, e]) => Object.entries(JSON.parse(`{${e.text}}`))[0]));
    } else {
      expect(JSON.parse(member.text)).toEqual(member.value);
      values.push(member.value);
    }
  }
  return { keys, values, entryTexts };
}

/// The text cut into parts of `size` characters.
const cut = (text: string, size: number) => Array.from({ length: Math.ceil(text.length / size) }, (_, i) => text.slice(i * size, (i + 1) * size));

/// The same facts as `JSON.parse` gives them.
function parsedWhole(text: string): Facts {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return "unreadable";
  }
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return "unreadable";
  const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
  const entries = Object.entries(parsed);
  return {
    keys: entries.map(([key]) => key),
    values: entries.map(([, value]) => (isObject(value) ? Object.entries(value) : value)),
    entryTexts: entries.filter(([, value]) => isObject(value)).map(([, value]) => Object.entries(value as object)),
  };
}

const record = (n: number) => ({ localId: `local-${n}`, title: `Draft ${n}`, contentJson: { type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: "tide" }] }] }, dirty: n % 2 === 0 });
const library = JSON.stringify({
  owner: { origin: "http://localhost:3022", userId: "1" },
  documents: { "local-1": record(1), "local-2": record(2), "local-3": record(3) },
  pendingOps: {},
  meta: { seq: "3" },
});

const files: Array<[string, string]> = [
  ["a library", library],
  ["the same library set out with whitespace", JSON.stringify(JSON.parse(library), null, 2).replace(/\n/g, "\r\n\t")],
  ["an empty object", "{}"],
  ["empty sections", '{"documents":{},"pendingOps":{ },"meta":{\n}}'],
  ["escapes and characters outside the basic plane", String.raw`{"t\u00e9":{"a\"b":"\\\"","\ud83c\udf0a":"\u2028\/{}[]","c":"\\"},"s":"\"}\"{"}`],
  ["a key repeated at the top, last value in the first place", '{"documents":{"a":1},"meta":{},"documents":{"b":2}}'],
  ["a key repeated inside a section", '{"documents":{"a":1,"b":2,"a":3}}'],
  ["__proto__ as a key at both levels", '{"__proto__":{"__proto__":{"x":1}},"y":2}'],
  ["sections that are not objects", '{"documents":[{"a":1}],"pendingOps":"x","meta":null,"n":-1.5e+3,"t":true,"f":false}'],
  ["nesting inside an entry", '{"d":{"a":[[{"b":[]}],{}],"c":[{"}":"]"}]}}'],
  ["not an object: an array", "[]"],
  ["not an object: null", "null"],
  ["not an object: a number", " 1 "],
  ["not an object: a string", '"{}"'],
  ["empty text", ""],
  ["whitespace only", " \n"],
  ["a byte order mark first", "\ufeff{}"],
  ["text after the object", '{"a":1}x'],
  ["a second object", "{} {}"],
  ["an object left open", '{"documents":{"a":{"b":1}}'],
  ["an entry left open", '{"documents":{"a":{"b":1}'],
  ["damaged in the middle of a record", library.slice(0, library.length / 2) + "#" + library.slice(library.length / 2 + 1)],
  ["a trailing comma at the top", '{"a":1,}'],
  ["a trailing comma in a section", '{"d":{"a":1,}}'],
  ["a comma first in a section", '{"d":{,"a":1}}'],
  ["a missing comma between entries", '{"d":{"a":1 "b":2}}'],
  ["a missing colon", '{"d" {"a":1}}'],
  ["a key without quotes", "{d:1}"],
  ["single quotes", "{'d':1}"],
  ["two values for one key", '{"d":1 2}'],
  ["a leading zero", '{"d":01}'],
  ["a bad literal", '{"d":{"a":tru}}'],
  ["a bad escape in a key", '{"d\\x":1}'],
  ["a raw control character in a value", '{"d":"a\u0001b"}'],
  ["a raw line feed in a key", '{"d\n":1}'],
  ["mismatched brackets in an entry", '{"d":{"a":[}]}}'],
  ["a value missing", '{"d":{"a":}}'],
  ["a string never closed", '{"d":{"a":"\\"}}'],
];

describe("parsing a file in turns", () => {
  it.each(files)("agrees with JSON.parse on %s, however the text is cut into parts", async (_label, text) => {
    const expected = parsedWhole(text);
    expect(await readBack([text])).toEqual(expected);
    for (const size of [1, 2, 3, 7]) expect(await readBack(cut(text, size)), `parts of ${size}`).toEqual(expected);
    for (let at = 0; at <= text.length; at++) expect(await readBack([text.slice(0, at), "", text.slice(at)]), `cut at ${at}`).toEqual(expected);
  });

  it("agrees with JSON.parse on seeded damage anywhere in a library", async () => {
    const random = seededRandom(19);
    const pieces = ['"', "\\", "{", "}", "[", "]", ",", ":", " ", "1", "e", "-", ".", "t", "u", "\\u0041", '\\"'];
    for (let round = 0; round < 600; round++) {
      const at = Math.floor(random() * library.length);
      const piece = pieces[Math.floor(random() * pieces.length)]!;
      const kind = Math.floor(random() * 3);
      const damaged =
        kind === 0 ? library.slice(0, at) + library.slice(at + 1) : kind === 1 ? library.slice(0, at) + piece + library.slice(at) : library.slice(0, at) + piece + library.slice(at + 1);
      expect(await readBack(cut(damaged, 1 + Math.floor(random() * 64))), `round ${round}: ${JSON.stringify(damaged.slice(Math.max(0, at - 20), at + 20))}`).toEqual(parsedWhole(damaged));
    }
  });

  it("gives the page a turn after each slice of a large file and reads the same members", async () => {
    const documents: Record<string, unknown> = {};
    const big = "é🌊 ".repeat(2000);
    const count = Math.ceil((3 * PARSE_TURN_CHARS) / big.length) + 1;
    for (let i = 0; i < count; i++) documents[`local-${i}`] = { ...record(i), body: big };
    const text = JSON.stringify({ owner: "o", documents });
    let turns = 0;
    const members = await parseInTurns(text, async () => {
      turns += 1;
    });
    expect(turns).toBeGreaterThanOrEqual(3);
    expect(turns).toBeLessThanOrEqual(Math.ceil(text.length / PARSE_TURN_CHARS));
    const read = members.get("documents")!;
    expect("entries" in read && Object.fromEntries([...read.entries].map(([k, e]) => [k, e.value]))).toEqual(documents);
  });
});
