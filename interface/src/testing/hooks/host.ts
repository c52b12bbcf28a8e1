/// Handles on the host bindings, for journeys that check what reaches the host: the native
/// commands (and the library's piece writes over them), the fetch-shaped function, deep links, the window facility, and the in-window
/// shortcut listener on a command bus of the journey's own.

import { CommandBus } from "../../desktop/commandBus";
import { handleShortcut } from "../../desktop/shortcuts";
import { invoke } from "../../host/bridge";
import type { DeepLinkUrls } from "../../host/bindings/deep-link";
import { hostFetch } from "../../host/fetch";
import { storeRead, storeStage, storeWrite, storeWritePieces } from "../../host/libraryStore";
import { createPieceWrites } from "../../host/pieceWrites";
import { tokenClear, tokenGet, tokenSet } from "../../host/token";
import { innerSize, outerPosition, outerSize, setSize } from "../../host/window";

/// What a journey learns of a rejected call: the host's code word, as the interface sees it.
async function outcome<T>(work: Promise<T>): Promise<{ ok: true; value: T } | { ok: false; code: string }> {
  try {
    return { ok: true, value: await work };
  } catch (error) {
    const code = (error as { code?: unknown }).code;
    return { ok: false, code: typeof code === "string" ? code : String(error) };
  }
}

// One streamed reply at a time, read piece by piece as the journey asks, so the journey can
// hold the server's next piece back until the page has read the one before.
let stream: ReadableStreamDefaultReader<Uint8Array> | null = null;
const decoder = new TextDecoder();

async function openStream(url: string): Promise<{ status: number; contentType: string | null }> {
  const response = await hostFetch(url);
  if (!response.body) throw new Error("the reply has no body");
  stream = response.body.getReader();
  return { status: response.status, contentType: response.headers.get("content-type") };
}

async function readStreamChunk(): Promise<{ done: boolean; text: string }> {
  if (!stream) throw new Error("no stream is open");
  const { done, value } = await stream.read();
  if (done) stream = null;
  // A character cut between two pieces is finished by the next one.
  return { done, text: decoder.decode(value, { stream: !done }) };
}

const deepLinks: DeepLinkUrls[] = [];

async function watchDeepLinks(): Promise<void> {
  // Loaded on use, as the interface loads it, so the bundle keeps its module split.
  const { onOpenUrl } = await import("../../host/bindings/deep-link");
  await onOpenUrl((urls) => deepLinks.push(urls));
}

// The page's piece writes over the real commands, counting the UTF-16 units of new pieces the
// host took from each write, staged ahead or carried in the write.
let stagedUnits = 0;
const countedPieceWrites = createPieceWrites({
  stage: async (name, text) => {
    const id = await storeStage(name, text);
    stagedUnits += text.length;
    return id;
  },
  writePieces: async (name, entries) => {
    const ids = await storeWritePieces(name, entries);
    for (const entry of entries) if (typeof entry === "string") stagedUnits += entry.length;
    return ids;
  },
});

async function libraryWrite(name: string, pieces: string[]) {
  stagedUnits = 0;
  return { ...(await outcome(countedPieceWrites.write(name, pieces))), staged: stagedUnits };
}

let saveNowRuns = 0;

/// A bus with a counting "save-now" handler, run by the in-window shortcut listener exactly as
/// the app shell wires it.
function countSaveNow(): void {
  const bus = new CommandBus();
  bus.register({ "save-now": () => void saveNowRuns++ });
  window.addEventListener("keydown", (event) => void handleShortcut(bus, event));
}

export const hooks = {
  invoke,
  storeWrite: (name: string, contents: string) => outcome(storeWrite(name, contents)),
  storeRead: (name: string) => outcome(storeRead(name)),
  libraryWrite,
  storeWritePieces: (name: string, entries: (number | string)[]) => outcome(storeWritePieces(name, entries)),
  tokenSet: (origin: string, token: string) => outcome(tokenSet(origin, token)),
  tokenGet: (origin: string) => outcome(tokenGet(origin)),
  tokenClear: (origin: string) => outcome(tokenClear(origin)),
  openStream,
  readStreamChunk,
  watchDeepLinks,
  deepLinksReceived: () => deepLinks.slice(),
  windowBounds: async () => ({ position: await outerPosition(), outer: await outerSize(), inner: await innerSize() }),
  setWindowSize: (width: number, height: number) => setSize({ width, height }),
  countSaveNow,
  saveNowCount: () => saveNowRuns,
};
