/// How the workshop stream reader's cost grows with the size of one block and the size of the
/// pieces it arrives in: a block of N characters fed in pieces of P characters, then its blank
/// line. Prints the time per run and per character; a reader that rescans its buffer on every
/// piece shows the time per character growing with N. Asserts nothing.
///
///   npx tsx scripts/bench/chat-stream-reader.ts [sizes...]
import { performance } from "node:perf_hooks";
import { createChatStreamParser } from "../../interface/src/session/chatStreamParser";

const SIZES = process.argv.length > 2 ? process.argv.slice(2).map(Number) : [25_000, 50_000, 100_000, 200_000];
const PIECES = [1, 4, 64];

function block(size: number): string {
  const head = 'event: delta\ndata: {"text":"';
  const tail = '"}';
  return head + "w".repeat(Math.max(0, size - head.length - tail.length)) + tail;
}

function feedAll(text: string, piece: number): number {
  const parser = createChatStreamParser();
  let events = 0;
  for (let at = 0; at < text.length; at += piece) events += parser.feed(text.slice(at, at + piece)).length;
  events += parser.feed("\n\n").length;
  return events;
}

console.log("characters  piece  ms      ns/char  events");
for (const size of SIZES) {
  const text = block(size);
  for (const piece of PIECES) {
    const started = performance.now();
    const events = feedAll(text, piece);
    const ms = performance.now() - started;
    console.log(
      `${String(size).padStart(10)}  ${String(piece).padStart(5)}  ${ms.toFixed(1).padStart(6)}  ${((ms * 1e6) / size).toFixed(0).padStart(7)}  ${events}`,
    );
  }
}
