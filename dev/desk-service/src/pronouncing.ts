/// How a word sounds, from the CMU pronouncing dictionary: its syllables, their stresses, and the
/// sounds a rhyme must share. Words the dictionary lacks are counted by spelling (`syllable`) and
/// marked unknown, as the service marks them.

import { syllable } from "syllable";

export interface Pronounced {
  readonly syllables: number;
  /// One digit per syllable: 1 primary stress, 2 secondary, 0 none.
  readonly stress: string;
  /// The sounds from the last stressed vowel on, one entry per way the word is said; two words
  /// rhyme when any of these agree.
  readonly rhymes: readonly string[];
  readonly known: boolean;
}

/// The dictionary numbers a word's further pronunciations "word(2)", "word(3)", ….
const MAX_VARIANTS = 6;

let dictionary: Readonly<Record<string, string>> | null = null;
let loading: Promise<void> | null = null;

/// Loads the dictionary, once. It is 4.7 MB of JavaScript that takes the better part of a second
/// to compile, so the stand-in loads it once it listens, not before, and holds requests until it
/// is in; everything below reads it only after this has resolved.
export function loadDictionary(): Promise<void> {
  loading ??= import("cmu-pronouncing-dictionary").then((module) => {
    dictionary = module.dictionary;
  });
  return loading;
}

/// Own keys only: the dictionary is a plain object, and "constructor" is a word.
function entry(key: string): string | undefined {
  if (dictionary === null) throw new Error("the pronouncing dictionary was read before it was loaded");
  return Object.hasOwn(dictionary, key) ? dictionary[key] : undefined;
}

function pronunciations(key: string): string[][] {
  const first = entry(key);
  if (first === undefined) return [];
  const all = [first];
  for (let n = 2; n <= MAX_VARIANTS; n++) {
    const next = entry(`${key}(${n})`);
    if (next === undefined) break;
    all.push(next);
  }
  return all.map((p) => p.split(" "));
}

/// Every entry of the dictionary as it is written: the word (without the "(2)" of a further
/// pronunciation) and its sounds in one text ("S L EH1 P T"). For indexes over the whole
/// dictionary, once it is loaded; kept unsplit, as splitting 134,000 entries costs seconds on a
/// loaded machine.
export function* everyEntry(): Generator<readonly [string, string]> {
  if (dictionary === null) throw new Error("the pronouncing dictionary was read before it was loaded");
  for (const key in dictionary) {
    const open = key.indexOf("(");
    yield [open < 0 ? key : key.slice(0, open), dictionary[key] as string];
  }
}

/// The syllables of sounds written as the dictionary writes them: one stress digit per vowel.
export function syllablesOf(said: string): number {
  let count = 0;
  for (let i = 0; i < said.length; i++) if (said.charCodeAt(i) >= 0x30 && said.charCodeAt(i) <= 0x32) count += 1;
  return count;
}

/// A hyphenated word the dictionary lacks is said as its parts, when it knows every part.
function lookup(key: string): string[][] {
  const whole = pronunciations(key);
  if (whole.length > 0 || !key.includes("-")) return whole;
  const parts = key.split("-").filter((p) => p !== "").map((p) => pronunciations(p)[0]);
  if (parts.length === 0 || parts.some((p) => p === undefined)) return [];
  return [parts.flatMap((p) => p as string[])];
}

const isVowel = (phone: string) => /\d$/.test(phone);

/// The sounds a rhyme must share, from the last stressed vowel on (the last vowel when none is
/// stressed), without stress marks: "EH P T" for "S L EH1 P T".
export function rhymeOf(said: string): string {
  let stressed = Math.max(said.lastIndexOf("1"), said.lastIndexOf("2"));
  if (stressed < 0) stressed = said.lastIndexOf("0");
  const start = stressed < 0 ? 0 : said.lastIndexOf(" ", stressed) + 1;
  return said.slice(start).replace(/\d/g, "");
}

/// The sounding end of a word by its spelling: the last vowel group and what follows, with a
/// silent final e kept as a mark ("stone" and "bone" share "one"). For words the dictionary lacks,
/// and to rank rhymes whose spelling agrees.
export function spelledEnding(word: string): string {
  const w = word.toLowerCase().replace(/[^a-z]/g, "");
  const silentE = /[^aeiouy]e$/.test(w) && /[aeiouy]/.test(w.slice(0, -1));
  const stem = silentE ? w.slice(0, -1) : w;
  const m = /[aeiouy]+[^aeiouy]*$/.exec(stem);
  return (m === null ? stem : m[0]) + (silentE ? "e" : "");
}

/// The word as the dictionary spells its keys: lower case, straight apostrophes.
export function dictionaryKey(word: string): string {
  return word.toLowerCase().replace(/’/g, "'");
}

export function pronounce(word: string): Pronounced {
  const key = dictionaryKey(word);
  const direct = lookup(key);
  const said = direct.length > 0 ? direct : lookup(key.replace(/^'+|'+$/g, ""));
  const first = said[0];
  if (first === undefined) {
    const syllables = Math.max(1, syllable(key));
    // Unknown words are stressed on their first syllable, the commonest English pattern.
    const stress = Array.from({ length: syllables }, (_, i) => (i === 0 ? "1" : "0")).join("");
    return { syllables, stress, rhymes: [`spelled:${spelledEnding(key)}`], known: false };
  }
  const stress = first
    .filter(isVowel)
    .map((p) => p.slice(-1))
    .join("");
  return { syllables: stress.length, stress, rhymes: [...new Set(said.map((phones) => rhymeOf(phones.join(" "))))], known: true };
}
