/// A rough scansion of a poem's lines: syllables by vowel groups, a stress guess alternating
/// from the second syllable, end-word rhyme letters by shared endings. Enough for the gutter and
/// the craft tab to show something plausible; the real service's prosody is not the point here.

export interface WordScan {
  word: string;
  syllables: number;
  stress: string;
  unknown: boolean;
  overridden: boolean;
}

export type Overrides = Record<string, { syllables: number; stress?: string }>;

export function countSyllables(word: string): number {
  const w = word.toLowerCase().replace(/[^a-z]/g, "");
  if (w === "") return 0;
  const groups = w.replace(/e$/, "").match(/[aeiouy]+/g);
  return Math.max(1, groups?.length ?? 1);
}

function stressFor(syllables: number): string {
  let out = "";
  for (let i = 0; i < syllables; i++) out += i % 2 === 1 ? "1" : "0";
  return out;
}

/// The sounding end of a word: its last vowel group and what follows, with a silent final e
/// kept as a mark ("stone" and "bone" share "one", "kite" and "white" share "ite").
export function rhymeKey(word: string): string {
  const w = word.toLowerCase().replace(/[^a-z]/g, "");
  const silentE = /[^aeiouy]e$/.test(w) && /[aeiouy]/.test(w.slice(0, -1));
  const stem = silentE ? w.slice(0, -1) : w;
  const m = /[aeiouy]+[^aeiouy]*$/.exec(stem);
  return (m === null ? stem : m[0]) + (silentE ? "e" : "");
}

export function scanPoem(body: string, overrides: Overrides) {
  const letters = new Map<string, string>();
  const lines = body
    .split("\n")
    .filter((text) => text.trim() !== "")
    .map((text, index) => {
      const words: WordScan[] = (text.match(/[\p{L}'’-]+/gu) ?? []).map((word) => {
        const override = overrides[word.toLowerCase()];
        const syllables = override?.syllables ?? countSyllables(word);
        return {
          word,
          syllables,
          stress: override?.stress ?? stressFor(syllables),
          unknown: !/^[a-z'’-]+$/i.test(word),
          overridden: override !== undefined,
        };
      });
      const syllables = words.reduce((sum, w) => sum + w.syllables, 0);
      const endWord = words[words.length - 1]?.word ?? null;
      let rhymeLetter: string | null = null;
      if (endWord !== null) {
        const key = rhymeKey(endWord);
        if (!letters.has(key)) letters.set(key, String.fromCharCode(97 + (letters.size % 26)));
        rhymeLetter = letters.get(key) ?? null;
      }
      return {
        index,
        text,
        syllables,
        words,
        pattern: words.map((w) => w.stress).join(""),
        meterHint: syllables === 10 ? "iambic pentameter" : syllables === 8 ? "iambic tetrameter" : null,
        rhymeLetter,
        endWord,
      };
    });
  const scheme = lines.map((l) => l.rhymeLetter ?? "x").join("");
  return { lines, meterSummary: null, rhymeScheme: scheme === "" ? null : scheme };
}

const RHYME_WORDS = [
  "stone", "own", "alone", "bone", "known", "shown", "tone", "grown", "moan",
  "light", "night", "bright", "sight", "white", "flight", "kite", "write",
  "sea", "free", "tree", "me", "be", "key", "plea",
  "rain", "again", "lane", "pain", "grain", "plain", "chain",
  "heart", "part", "art", "start", "apart", "chart",
  "carried", "married", "tarried", "harried", "buried", "hurried",
];

export function rhymesOf(word: string): { perfect: string[]; slant: string[] } {
  const key = rhymeKey(word);
  const tail = key.slice(-2);
  const others = RHYME_WORDS.filter((w) => w !== word.toLowerCase());
  const perfect = others.filter((w) => rhymeKey(w) === key);
  const slant = others.filter((w) => rhymeKey(w) !== key && w.endsWith(tail));
  return { perfect, slant };
}
