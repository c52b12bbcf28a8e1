/// Binds the open draft's writing tools for the app shell's subtree.

import { useMemo, useRef, type ReactNode } from "react";
import { getTelemetry, useDeskApi, type TelemetryEvent } from "../../session";
import { useLiveEngine } from "../../writing-core/provider";
import { buildDeskTools, type OpenDraft, type WorkshopStreamOperation } from "./buildDeskTools";
import { DeskToolsContext } from "./deskTools";
import type { ReplayedPassages } from "./replayedPassages";
import { newRunId } from "./runId";
import { sha256Hex } from "./sha256Hex";

export interface DeskToolsProviderProps {
  /// The listed draft of the open desk route; null when none is open, or it is deleted or gone.
  openDraft: OpenDraft | null;
  /// Runs `save-now` on the shell's command bus and completes when it has finished.
  saveNow?: (() => Promise<void>) | null;
  /// Makes the workshop reply stream for the session of this desk client; without it the chat
  /// stream fails as unbound.
  makeWorkshopStream?: (() => WorkshopStreamOperation) | null;
  /// Where each run's telemetry event goes; the process-wide buffer unless given.
  record?: (event: TelemetryEvent) => void;
  children?: ReactNode;
}

const recordInBuffer = (event: TelemetryEvent): void => getTelemetry().record(event);

export function DeskToolsProvider(props: DeskToolsProviderProps) {
  const { openDraft, saveNow = null, makeWorkshopStream = null, record = recordInBuffer, children } = props;
  const api = useDeskApi();
  const engine = useLiveEngine();
  // Read by every operation when it runs, so a record built for one client serves every draft.
  const live = useRef({ openDraft, saveNow, engine, record });
  live.current = { openDraft, saveNow, engine, record };
  const replayed = useRef<ReplayedPassages>(new Map());
  const makeStream = useRef(makeWorkshopStream);
  makeStream.current = makeWorkshopStream;

  const tools = useMemo(
    () =>
      buildDeskTools({
        api,
        live: () => live.current,
        record: (event) => live.current.record(event),
        newRunId: () => newRunId(),
        digest: (text) => sha256Hex(text),
        replayed: replayed.current,
        workshopStream: makeStream.current ? makeStream.current() : null,
      }),
    [api],
  );

  return <DeskToolsContext.Provider value={tools}>{children}</DeskToolsContext.Provider>;
}
