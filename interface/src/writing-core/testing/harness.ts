/// One engine over an in-memory library file, a held-reply transport and a hand-driven clock.

import { textToDoc, type DocJson } from "../../contract";
import { createEngine, type EngineEvent, type EngineOptions, type EngineTelemetryEvent } from "../engine";
import { createLibraryFiles } from "../library";
import type { LibraryOwner } from "../records";
import { libraryFileName } from "../fileName";
import { FakeTransport } from "./fakeTransport";
import { createManualScheduler } from "./manualScheduler";
import { createMemoryStoreIo, type MemoryStoreIo } from "./memoryStoreIo";

export const OWNER: LibraryOwner = { origin: "http://localhost:3022", userId: "writer-1" };
export const FILE = libraryFileName(OWNER);

export function words(text: string): DocJson {
  return textToDoc(text);
}

export async function makeHarness(init: { io?: MemoryStoreIo; options?: Partial<EngineOptions> } = {}) {
  const scheduler = createManualScheduler();
  const io = init.io ?? createMemoryStoreIo();
  const storage = await createLibraryFiles(io).openLibrary(OWNER);
  const transport = new FakeTransport(() => scheduler.time);
  let counter = 0;
  const newId = () => `id-${String(++counter).padStart(6, "0")}`;
  const events: EngineEvent[] = [];
  const telemetry: EngineTelemetryEvent[] = [];
  const engine = createEngine({
    storage,
    transport,
    scheduler,
    now: scheduler.now,
    newId,
    telemetry: { record: (e) => telemetry.push(e) },
    ...init.options,
  });
  engine.subscribe((e) => events.push(e));
  return { scheduler, io, storage, transport, engine, events, telemetry };
}
