/// The drafts the library benchmarks fill a library with: poems of sixteen lines and, every
/// fifth draft, a story of twelve paragraphs, each text unique to its number, so libraries of
/// the same size are the same from run to run.

const LINES = [
  "The harbour lamps come on one by one,",
  "a slow arithmetic against the dark;",
  "the gulls have folded into what they are,",
  "and every mooring rope has learned to wait.",
];

/// Draft number `i`'s kind and plain text.
export function typicalText(i: number): { kind: "poem" | "story"; text: string } {
  if (i % 5 === 4) {
    const paragraph = `${LINES.join(" ")} The ferry came late that evening (${i}), and nobody on the quay remarked on it.`;
    return { kind: "story", text: Array.from({ length: 12 }, () => paragraph).join("\n") };
  }
  return { kind: "poem", text: Array.from({ length: 16 }, (_, line) => `${LINES[line % 4]!.slice(0, -1)} ${i}.${line}`).join("\n") };
}

export const median = (values: readonly number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
