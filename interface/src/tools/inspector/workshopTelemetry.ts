/// The telemetry of one workshop send. Pure.

import { nowIso, type TelemetryEvent } from "../../session";
import type { ChatOutcome } from "./chatOutcome";

type ToolRunOutcome = "ok" | "refused" | "failed";

function outcomeWord(outcome: ChatOutcome): ToolRunOutcome | null {
  switch (outcome.kind) {
    case "done":
    case "dropped":
      return "ok";
    case "error":
      return "failed";
    case "notice":
      return outcome.unreachable ? "failed" : "refused";
    case "fallback":
      return null;
  }
}

/// A `tool_run` event for the workshop, or null for an outcome that records nothing.
export function workshopTelemetryEvent(outcome: ChatOutcome, latencyMs: number, at: number): TelemetryEvent | null {
  const word = outcomeWord(outcome);
  if (word === null) return null;
  return {
    event: "tool_run",
    ts: nowIso(at),
    toolKey: "workshop",
    outcome: word,
    cached: false,
    latencyMs: Math.max(0, Math.round(latencyMs)),
  };
}
