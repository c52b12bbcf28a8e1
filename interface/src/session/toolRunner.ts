/// The tool-run protocol every writing tool that reads a whole draft goes through.
///
/// It makes the service read the writer's latest words: commit and flush first, refuse unless
/// the stored draft is settled, send one run id with the draft's base revision, wait out the
/// service's `retry_later` a bounded number of times, resend once at the new revision after a
/// stale reply, check the result, and record exactly one telemetry event per run.

import type { z } from "zod";
import { DeskApiError } from "./deskApiError";
import type { RunToolReply } from "./deskApiClient";
import { nowIso } from "./telemetryBuffer";
import type { TelemetryEvent } from "./telemetryContract";
import {
  GENERIC_REFUSAL,
  refusalSentence,
  SAVE_FIRST,
  ToolRunRefusal,
  toolRunTelemetryOutcome,
  UNREADABLE_RESULT,
  type ToolRunOutcome,
} from "./toolRunRefusal";

/// Sends allowed before a `retry_later` answer stops being retried; the stale resend counts.
const MAX_SENDS_BEFORE_RETRY_STOPS = 3;
const DEFAULT_RETRY_WAIT_MS = 1_500;

export interface ToolRunDocRef {
  draftId: number | null;
  baseRev: number | null;
  syncState: string | null;
  dirty: boolean;
}

export interface ToolRunHost {
  api: {
    runTool(
      draftId: number,
      toolKey: string,
      request: { runId: string; baseRev: number; input: Record<string, unknown> },
    ): Promise<RunToolReply>;
  };
  beforeRun?: () => Promise<void>;
  flush: () => Promise<void>;
  pull: () => Promise<void>;
  readDoc: () => ToolRunDocRef | null;
  readStoredDoc?: () => Promise<ToolRunDocRef | null>;
  newRunId: () => string;
  now?: () => number;
  sleep?: (ms: number) => Promise<void>;
  record: (event: TelemetryEvent) => void;
}

export interface ToolRunOptions<S extends z.ZodType> {
  toolKey: string;
  input: Record<string, unknown>;
  resultSchema: S;
  reportKey?: string;
  expectDraftId?: number;
  flushMustSettle: boolean;
}

export interface CheckedToolResult<T> {
  cached: boolean;
  result: T;
  /// The revision of the draft the service ran the tool on.
  baseRev: number;
}

/// A draft is settled when nothing is unsaved and the service holds its latest words.
export function isSettledDoc(doc: Pick<ToolRunDocRef, "dirty" | "syncState">): boolean {
  return doc.dirty !== true && (doc.syncState === null || doc.syncState === "synced");
}

const defaultSleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/// Runs one tool on the open draft. Gives the checked result or fails with `ToolRunRefusal`.
/// Records exactly one `tool_run` event however the run ends, a host operation that throws
/// included.
export async function ToolRunner<S extends z.ZodType>(
  host: ToolRunHost,
  options: ToolRunOptions<S>,
): Promise<CheckedToolResult<z.output<S>>> {
  const now = host.now ?? Date.now;
  const started = now();
  // Every exit sets how the run ended; anything that throws unannounced counts as `failed`.
  const ending: { outcome: ToolRunOutcome; cached: boolean } = { outcome: "failed", cached: false };
  try {
    return await runSteps(host, options, ending);
  } finally {
    const at = now();
    host.record({
      event: "tool_run",
      ts: nowIso(at),
      toolKey: options.toolKey,
      outcome: ending.outcome,
      cached: ending.cached,
      latencyMs: Math.max(0, at - started),
    });
  }
}

async function runSteps<S extends z.ZodType>(
  host: ToolRunHost,
  options: ToolRunOptions<S>,
  ending: { outcome: ToolRunOutcome; cached: boolean },
): Promise<CheckedToolResult<z.output<S>>> {
  const sleep = host.sleep ?? defaultSleep;
  const settle = options.flushMustSettle;

  function endAs(outcome: ToolRunOutcome, cached: boolean): void {
    ending.outcome = outcome;
    ending.cached = cached;
  }

  function refuse(sentence: string): ToolRunRefusal {
    endAs("refused", false);
    return new ToolRunRefusal(sentence);
  }

  async function flushed(): Promise<boolean> {
    try {
      await (host.beforeRun ? host.beforeRun() : host.flush());
      return true;
    } catch {
      // A failed flush matters only to runs that must read settled words; the others go on.
      return !settle;
    }
  }

  const opened = host.readDoc();
  if (settle && (opened?.syncState === "conflict" || opened?.syncState === "error")) throw refuse(GENERIC_REFUSAL);
  if (!(await flushed())) throw refuse(GENERIC_REFUSAL);

  let doc: ToolRunDocRef | null;
  if (settle && host.readStoredDoc) {
    try {
      doc = await host.readStoredDoc();
    } catch {
      // Without the stored copy nothing shows the service holds the writer's latest words.
      throw refuse(GENERIC_REFUSAL);
    }
    if (doc === null) throw refuse(GENERIC_REFUSAL);
  } else {
    doc = host.readDoc();
  }
  if (doc === null || doc.draftId === null || doc.baseRev === null) throw refuse(SAVE_FIRST);
  if (options.expectDraftId !== undefined && options.expectDraftId !== doc.draftId) throw refuse(GENERIC_REFUSAL);
  if (settle && !isSettledDoc(doc)) throw refuse(GENERIC_REFUSAL);

  async function readAfterStale(): Promise<ToolRunDocRef | null> {
    if (!host.readStoredDoc) return host.readDoc();
    let stored: ToolRunDocRef | null;
    try {
      stored = await host.readStoredDoc();
    } catch {
      // The engine's stored copy could not be read; the open draft is the next best witness.
      return host.readDoc();
    }
    if (stored === null) throw refuse(GENERIC_REFUSAL);
    return stored;
  }

  const draftId = doc.draftId;
  const runId = host.newRunId();
  let baseRev = doc.baseRev;
  let staleResent = false;
  let sends = 0;

  for (;;) {
    sends += 1;
    let reply: RunToolReply;
    try {
      reply = await host.api.runTool(draftId, options.toolKey, { runId, baseRev, input: options.input });
    } catch (error) {
      const deskError = error instanceof DeskApiError ? error : null;
      if (deskError?.code === "retry_later" && sends < MAX_SENDS_BEFORE_RETRY_STOPS) {
        await sleep(deskError.retryAfterMs ?? DEFAULT_RETRY_WAIT_MS);
        continue;
      }
      endAs(toolRunTelemetryOutcome(deskError), false);
      const context = { toolKey: options.toolKey, reportKey: options.reportKey ?? null };
      throw new ToolRunRefusal(refusalSentence(error, context), deskError?.code ?? null, deskError?.reason ?? null);
    }

    if (reply.outcome === "stale") {
      if (staleResent) throw refuse(GENERIC_REFUSAL);
      staleResent = true;
      if (!(await flushed())) throw refuse(GENERIC_REFUSAL);
      try {
        await host.pull();
      } catch {
        // The stored draft read below decides whether the resend can go ahead.
      }
      const fresh = await readAfterStale();
      if (fresh === null || fresh.draftId === null || fresh.baseRev === null) throw refuse(SAVE_FIRST);
      if (fresh.draftId !== draftId || (settle && !isSettledDoc(fresh))) throw refuse(GENERIC_REFUSAL);
      baseRev = fresh.baseRev;
      continue;
    }

    const parsed = options.resultSchema.safeParse(reply.result);
    if (!parsed.success) {
      endAs("failed", reply.cached);
      throw new ToolRunRefusal(UNREADABLE_RESULT);
    }
    endAs("ok", reply.cached);
    return { cached: reply.cached, result: parsed.data, baseRev };
  }
}
