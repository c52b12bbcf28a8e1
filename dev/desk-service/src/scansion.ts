/// Scansion of a poem's lines as the gutter and the craft tab read it: one entry per line of the
/// body, blank lines included, so entry n is line n + 1; syllables and stresses from the
/// pronouncing dictionary, the writer's corrections applied; end words lettered by rhyme with
/// capitals in order of first appearance.

import { dictionaryKey, pronounce } from "./pronouncing";

export interface WordScan {
  word: string;
  syllables: number;
  stress: string;
  unknown: boolean;
  overridden: boolean;
}

export interface LineScan {
  index: number;
  text: string;
  syllables: number;
  words: WordScan[];
  pattern: string;
  meterHint: string | null;
  rhymeLetter: string | null;
  endWord: string | null;
}

export type Overrides = Record<string, { syllables: number; stress?: string }>;

/// Letters, with apostrophes and hyphens inside a word ("o'er", "well-known").
const WORD = /[\p{L}'’]+(?:-[\p{L}'’]+)*/gu;
const LETTERS = 26;

const METER_NAMES: Record<number, string> = { 4: "tetrameter", 5: "pentameter" };

function scanWord(word: string, overrides: Overrides): WordScan {
  const said = pronounce(word);
  const override = overrides[dictionaryKey(word)];
  if (override === undefined) return { word, syllables: said.syllables, stress: said.stress, unknown: !said.known, overridden: false };
  const stress = override.stress ?? (override.syllables === said.syllables ? said.stress : "0".repeat(override.syllables));
  return { word, syllables: override.syllables, stress, unknown: !said.known, overridden: true };
}

/// Iambic when every word of more than one syllable puts its main stress on an even syllable of
/// the line (one-syllable words may fall either way); named only for four and five feet.
function meterOf(words: readonly WordScan[], syllables: number): string | null {
  const feet = METER_NAMES[syllables / 2];
  if (feet === undefined) return null;
  let at = 0;
  for (const w of words) {
    const main = w.stress.indexOf("1");
    if (w.syllables > 1 && main >= 0 && (at + main) % 2 === 0) return null;
    at += w.syllables;
  }
  return `iambic ${feet}`;
}

function blankLine(index: number): LineScan {
  return { index, text: "", syllables: 0, words: [], pattern: "", meterHint: null, rhymeLetter: null, endWord: null };
}

/// Gives each end word the letter of the first earlier end word it rhymes with, else the next
/// capital; past Z a new rhyme has no letter.
class RhymeLetters {
  readonly #groups: { letter: string; sounds: Set<string> }[] = [];

  letterFor(sounds: readonly string[]): string | null {
    const group = this.#groups.find((g) => sounds.some((s) => g.sounds.has(s)));
    if (group !== undefined) {
      for (const s of sounds) group.sounds.add(s);
      return group.letter;
    }
    if (this.#groups.length === LETTERS) return null;
    const letter = String.fromCharCode(65 + this.#groups.length);
    this.#groups.push({ letter, sounds: new Set(sounds) });
    return letter;
  }
}

export function scanPoem(body: string, overrides: Overrides) {
  const letters = new RhymeLetters();
  const lines = body
    .replace(/\r\n/g, "\n")
    .split("\n")
    .map((raw, index): LineScan => {
      const text = raw.trim();
      const words = (text.match(WORD) ?? []).map((w) => scanWord(w, overrides));
      if (words.length === 0) return { ...blankLine(index), text };
      const syllables = words.reduce((sum, w) => sum + w.syllables, 0);
      const endWord = (words[words.length - 1] as WordScan).word;
      return {
        index,
        text,
        syllables,
        words,
        pattern: words.map((w) => w.stress).join(""),
        meterHint: meterOf(words, syllables),
        rhymeLetter: letters.letterFor(pronounce(endWord).rhymes),
        endWord,
      };
    });
  // Stanzas apart by a space, as a reader writes a scheme ("ABAB CDCD").
  const scheme = lines
    .map((l) => (l.endWord === null ? " " : (l.rhymeLetter ?? "x")))
    .join("")
    .trim()
    .replace(/ +/g, " ");
  return { lines, meterSummary: null, rhymeScheme: scheme === "" ? null : scheme };
}
