/// Rhymes of a word from the pronouncing dictionary the poem analysis reads, so the lookup and
/// the gutter agree: a word the gutter letters alike with another finds it among its perfect
/// rhymes. A perfect rhyme shares the sounds from the last stressed vowel on; a slant rhyme
/// shares that vowel and the last sound, or every sound after a different vowel.

import { dictionaryKey, everyEntry, pronounce, rhymeOf, spelledEnding, syllablesOf } from "./pronouncing";

/// The reply's lists hold at most this many words each.
export const RHYMES_SHOWN = 60;

/// Plain words only: the dictionary also holds abbreviations, possessives and names with marks.
const PLAIN_WORD = /^[a-z]+$/;

/// The words of each rhyme (the sounds from the last stressed vowel on), with each word's
/// syllables. Built on the first lookup, one pass over the whole dictionary.
interface RhymeIndex {
  readonly byRhyme: Map<string, string[]>;
  readonly syllables: Map<string, number>;
}

let index: RhymeIndex | null = null;

function rhymeIndex(): RhymeIndex {
  if (index !== null) return index;
  const built: RhymeIndex = { byRhyme: new Map(), syllables: new Map() };
  for (const [word, said] of everyEntry()) {
    if (!PLAIN_WORD.test(word)) continue;
    const rhyme = rhymeOf(said);
    const words = built.byRhyme.get(rhyme);
    if (words === undefined) built.byRhyme.set(rhyme, [word]);
    else if (words[words.length - 1] !== word) words.push(word);
    if (!built.syllables.has(word)) built.syllables.set(word, syllablesOf(said));
  }
  index = built;
  return built;
}

/// How a rhyme's sounds relate to the word's: 0 a perfect rhyme; 1 the same vowel and last
/// sound; 2 the same sounds after another vowel; null none of these.
function kinship(rhyme: string, wanted: readonly string[][]): 0 | 1 | 2 | null {
  const [vowel, ...after] = rhyme.split(" ");
  let best: 0 | 1 | 2 | null = null;
  for (const [wantedVowel, ...wantedAfter] of wanted) {
    const sameAfter = after.length === wantedAfter.length && after.every((p, i) => p === wantedAfter[i]);
    if (vowel === wantedVowel && sameAfter) return 0;
    if (vowel === wantedVowel && after.at(-1) === wantedAfter.at(-1)) best = 1;
    else if (best === null && sameAfter && after.length > 0) best = 2;
  }
  return best;
}

/// Nearest in syllables first (a rhyme as long as the word keeps the line's measure), then, as
/// the dictionary has no word frequencies and holds thousands of surnames, words whose written
/// ending agrees with the word's ("bone" before "known" and "boen" for "stone"), the shorter
/// spelling, then alphabetical.
function ranked(words: Iterable<string>, word: string, syllables: number, lengths: ReadonlyMap<string, number>): string[] {
  const ending = spelledEnding(word);
  const agrees = (w: string) => (w.endsWith(ending) ? 0 : 1);
  const distance = (w: string) => Math.abs((lengths.get(w) ?? syllables) - syllables);
  return [...words]
    .sort((a, b) => distance(a) - distance(b) || agrees(a) - agrees(b) || a.length - b.length || a.localeCompare(b))
    .slice(0, RHYMES_SHOWN);
}

/// The perfect and slant rhymes of `word`; none for a word the dictionary does not know.
export function rhymesOf(word: string): { perfect: string[]; slant: string[] } {
  const said = pronounce(word);
  if (!said.known) return { perfect: [], slant: [] };
  const { byRhyme, syllables } = rhymeIndex();
  const self = dictionaryKey(word);
  const wanted = said.rhymes.map((r) => r.split(" "));
  // The vowel's matches before the closing sounds' matches: the ear hears the vowel first.
  const found: [Set<string>, Set<string>, Set<string>] = [new Set(), new Set(), new Set()];
  for (const [rhyme, words] of byRhyme) {
    const kin = kinship(rhyme, wanted);
    if (kin !== null) for (const w of words) if (w !== self) found[kin].add(w);
  }
  const [perfect, vowelKin, closingKin] = found;
  const slant = [
    ...ranked([...vowelKin].filter((w) => !perfect.has(w)), self, said.syllables, syllables),
    ...ranked([...closingKin].filter((w) => !perfect.has(w) && !vowelKin.has(w)), self, said.syllables, syllables),
  ];
  return { perfect: ranked(perfect, self, said.syllables, syllables), slant: slant.slice(0, RHYMES_SHOWN) };
}
