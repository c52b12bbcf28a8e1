import { describe, expect, it } from "vitest";
import { TelemetryEvent } from "../../session";
import type { ChatOutcome } from "./chatOutcome";
import { workshopTelemetryEvent } from "./workshopTelemetry";

const AT = Date.UTC(2026, 2, 4, 12);

describe("workshopTelemetryEvent", () => {
  it.each([
    [{ kind: "done", reply: "x" }, "ok"],
    [{ kind: "dropped" }, "ok"],
    [{ kind: "notice", message: "One reply at a time." }, "refused"],
    [{ kind: "notice", message: "That didn't go through.", unreachable: true }, "failed"],
    [{ kind: "error", message: "Away." }, "failed"],
  ] as [ChatOutcome, string][])("%j records %s, valid against the contract and free of text", (outcome, word) => {
    const event = workshopTelemetryEvent(outcome, 1_234.6, AT)!;
    expect(TelemetryEvent.parse(event)).toEqual({ event: "tool_run", ts: "2026-03-04T12:00:00.000Z", toolKey: "workshop", outcome: word, cached: false, latencyMs: 1_235 });
  });

  it("a fallback records nothing, and latency never goes below 0", () => {
    expect(workshopTelemetryEvent({ kind: "fallback" }, 10, AT)).toBeNull();
    expect(workshopTelemetryEvent({ kind: "dropped" }, -5, AT)).toMatchObject({ latencyMs: 0 });
  });
});
